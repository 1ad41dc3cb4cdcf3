#pragma once

#include "archives/AbsenceEditor.h"

#include <QVector>
#include <QWidget>

#include <optional>

class Database;
class QComboBox;
class StrictDateBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The page "Assenze" of the worker registry: the periods the worker on display is away, added,
// changed and deleted one at a time through AbsenceEditor, each stored at once. Only while the
// registry is browsing, and each command only with its right (insert, modify, delete).
class AbsencePage : public QWidget
{
    Q_OBJECT
public:
    explicit AbsencePage(Database& db, QWidget* parent = nullptr);

    // The worker whose absences show (0: none) and what the user may do; reloads the list.
    void showWorker(qint64 codice, bool browsing, bool mayAdd, bool mayChange, bool mayDelete);
    const QVector<Absence>& absences() const { return m_editor.absences(); }
    // The year a period is expected near (the session's work year); beyond two years either way the
    // page asks before storing it.
    void setWorkYear(int year);

    void addAbsence();
    void changeAbsence();
    void deleteAbsence();

private:
    void reload(qint64 select = 0); // the list from the editor's, the row `select` chosen
    qint64 chosenId() const; // 0 when no row is chosen
    void rowChosen();
    void enableCommands();
    // The period in the entry boxes, for the worker on display; nothing, once the user was told why,
    // when a date is no date or the user does not confirm a far one.
    std::optional<Absence> typed();

    AbsenceEditor m_editor;
    int m_workYear = 0;
    bool m_browsing = false;
    bool m_mayAdd = false;
    bool m_mayChange = false;
    bool m_mayDelete = false;

    QTreeWidget* m_list = nullptr;
    StrictDateBox* m_from = nullptr;
    StrictDateBox* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_delete = nullptr;
};
