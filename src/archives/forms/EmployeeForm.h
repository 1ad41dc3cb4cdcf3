#pragma once

#include <QDialog>
#include <QHash>

class Cursor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Session;

// "ucm_employee": the registry of the shift workers, one worker at a time, on the shared employee
// table. View mode browses in code order (as text) and searches by name; users with the rights add,
// modify and delete workers. A new worker's code is given when it is stored.
class EmployeeForm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Looking, Adding, Editing };

    explicit EmployeeForm(Session& session, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }

protected:
    void reject() override { } // closes only through CloseExit
    bool event(QEvent* event) override;

private:
    void buildForm();
    void refresh();
    void setMode(Mode mode);
    void fieldEdited(const QString& field, const QVariant& value);

    void selectEntity();
    void newEntity();
    void modifyEntity();
    void killEntity();
    void previousPressed();
    void nextPressed();
    void save();
    void cancel();
    void previous();
    void next();

    QLineEdit* addEdit(const QString& field, int maxLength);

    Session& m_session;
    Cursor& m_employee;
    Mode m_mode = Mode::Looking;
    bool m_loading = false;
    qint64 m_beforeAdding = 0;

    QHash<QString, QLineEdit*> m_edits;
    QComboBox* m_sesso = nullptr;
    QCheckBox* m_escludi = nullptr;
    QPlainTextEdit* m_annota = nullptr;
    QHash<QString, QComboBox*> m_pattern;
    QLabel* m_status = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
};
