#pragma once

#include "archives/WeeklyPattern.h"
#include "common/OpenWork.h"
#include "common/Result.h"
#include "infobase/EditScope.h"
#include "infobase/Record.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class Cursor;

// The registry of the shift workers, one worker at a time on the shared employee cursor, for the
// registry form and brivo-cli alike. Looking browses in code order (as text); Adding and Editing
// hold one edit of the cursor until save() or cancel(). A new worker's code is given when it is
// stored: max+1 of the workers not deleted, under the table lock.
class EmployeeRegistry : public OpenWork
{
public:
    using Mode = EditMode;

    explicit EmployeeRegistry(Cursor& employee);
    ~EmployeeRegistry() override;

    // What the user may do (gs_new, gs_modify, gs_kill).
    bool mayNew = true;
    bool mayModify = true;
    bool mayKill = true;

    Mode mode() const override { return m_mode; }
    Cursor& employee() const { return m_employee; }
    bool hasWorker() const; // a worker on display
    const Record& worker() const; // the worker on display, buffered edits included; blank when none
    // The name key of the worker on display, as the finder seeks it: surname and name, upper case.
    QString nameKey() const;

    // Browsing in Looking. The result says which message the form shows.
    enum class Move { Moved, FirstWorker, LastWorker };
    Move previous();
    Move next();
    // The worker on display as stored now: another station's change shows.
    void reread();

    // The finder: name order, on the first worker whose name key begins with `text`; on the first
    // worker when none does or `text` is null.
    void findFrom(const QString& text);
    // The first worker whose name key begins with `prefix`; on no match the worker on display stays.
    bool seekName(const QString& prefix);

    Result<void> beginAdding();
    Result<void> beginEditing();
    // A field of the worker being added or modified; refused (false) in Looking.
    bool setValue(const QString& field, const QVariant& value);
    // The weeks of the worker's cycle while adding or modifying: week 1 is the pattern fields of the
    // worker, the later ones are read when the edit begins and stored by save() after the worker.
    const WeeklyPattern::Rotation& rotation() const { return m_rotation; }
    // The cycle of the worker on display as stored now (one week when it has no later weeks).
    WeeklyPattern::Rotation storedRotation() const;
    // Edits of the cycle, refused (false) in Looking: its length (1..8, blank weeks added at the end
    // or the last ones dropped), its first Monday, one of the fourteen texts of a later week (2..).
    bool setWeeks(int weeks);
    bool setCycleStart(const QDate& monday);
    bool setLaterValue(int week, int index, const QString& value);

    // Stores the worker, then the later weeks of its cycle. DuplicateKey when the name is taken; on
    // any failure of the worker the edit stays open, edits kept. A cycle that cannot be stored (not
    // from a Monday) is refused before anything is written.
    Result<void> save();
    // Drops the edit; after an add the worker shown before comes back.
    void cancel();
    // Deletes the worker on display, with its absences and later weeks in the same write, and shows
    // the one before it in code order; on failure the worker stays shown.
    Result<void> removeCurrent();

    Result<void> confirm() override { return save(); }
    void discard() override { cancel(); }

    // Every worker in code order (as a number): what brivo-cli lists.
    Result<QVector<Record>> byCode();

    static inline const QString kNoWorker = QStringLiteral("Nessuna scheda in visione.");
    static inline const QString kFirst = QStringLiteral("Prima Scheda dell'Archivio");
    static inline const QString kLast = QStringLiteral("Ultima Scheda dell'Archivio");
    static inline const QString kBusy = QStringLiteral("Un turnista è già in lavorazione.");

private:
    Cursor& m_employee;
    Mode m_mode = Mode::Looking;
    std::optional<EditScope> m_edit;
    qint64 m_beforeAdding = 0;
    WeeklyPattern::Rotation m_rotation;
    bool m_rotationChanged = false;
};
