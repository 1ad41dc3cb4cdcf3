#pragma once

#include "archives/EmployeeRegistry.h"
#include "common/OpenWork.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <array>

class AbsencePage;
class WishPage;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Session;

// "ucm_employee": the widgets of the registry of the shift workers (EmployeeRegistry), one worker
// at a time on the shared employee table; users with the rights add, modify and delete workers.
class EmployeeForm : public QDialog
{
    Q_OBJECT
public:
    using Mode = EmployeeRegistry::Mode;

    explicit EmployeeForm(Session& session, QWidget* parent = nullptr);

    Mode mode() const { return m_registry.mode(); }
    EmployeeRegistry& registry() { return m_registry; }

protected:
    void reject() override { } // closes only through CloseExit
    bool event(QEvent* event) override;

private:
    void buildForm();
    void refresh();
    void showMode();
    void fieldEdited(const QString& field, const QVariant& value);
    // The pattern boxes show week m_week of the cycle: the worker's own fields, or a later week.
    void patternEdited(const QString& field, int row);
    void showCycle(const WeeklyPattern::Rotation& cycle);

    void selectEntity();
    void newEntity();
    void modifyEntity();
    void killEntity();
    void importWorkers();
    // "Nuovo Indirizzo": the worker's published files under a new random name, the old one gone.
    void addAddressCommand();
    void newAddress();
    QString removalQuestion() const; // names the worker and counts his shifts still to come
    void previousPressed();
    void nextPressed();
    void save();
    void cancel();
    void previous();
    void next();

    // The builders of the form, in the order a person tabs through it.
    QHBoxLayout* headingRow();
    QWidget* cardPage();
    QGridLayout* identityRow();
    QHBoxLayout* addressRow();
    QGridLayout* patternGrid();
    QHBoxLayout* cycleRow();
    QGroupBox* limitsBox();
    void placeFields(int grid, QGridLayout* layout); // the text fields of one grid, from their table
    QLineEdit* addEdit(const QString& field, int maxLength);
    QLabel* label(const QString& text, QWidget* buddy);
    QString organisationName(int org) const; // as the global options name it, or A and B
    void showLimit(const WorkerLimit& limit);
    QList<QCheckBox*> limitChecks() const;

    Session& m_session;
    EmployeeRegistry m_registry;
    OpenWorkList::Registration m_openWork;
    bool m_loading = false;

    QHash<QString, QLineEdit*> m_edits;
    QComboBox* m_sesso = nullptr;
    QCheckBox* m_escludi = nullptr;
    QPlainTextEdit* m_annota = nullptr;
    QHash<QString, QComboBox*> m_pattern;
    QSpinBox* m_weeks = nullptr;
    QDateEdit* m_cycleStart = nullptr;
    QTabBar* m_weekBar = nullptr;
    int m_week = 0; // 0 = the first week
    QSpinBox* m_maxShifts = nullptr;
    QSpinBox* m_maxNights = nullptr;
    std::array<QCheckBox*, 2> m_orgAllowed {};
    QHash<int, QCheckBox*> m_columnAllowed;
    QTabWidget* m_pages = nullptr;
    AbsencePage* m_absences = nullptr;
    WishPage* m_wishes = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_import = nullptr; // workers from a spreadsheet
    QPushButton* m_address = nullptr; // Nuovo Indirizzo
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
};
