#pragma once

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
    enum class Mode { Looking, Adding, Editing };

    explicit EmployeeRegistry(Cursor& employee);
    ~EmployeeRegistry() override;

    // What the user may do (gs_new, gs_modify, gs_kill).
    bool mayNew = true;
    bool mayModify = true;
    bool mayKill = true;

    Mode mode() const { return m_mode; }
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
    // Stores the worker. DuplicateKey when the name is taken; on any failure the edit stays open,
    // edits kept.
    Result<void> save();
    // Drops the edit; after an add the worker shown before comes back.
    void cancel();
    // Deletes the worker on display and shows the one before it in code order; on failure the
    // worker stays shown.
    Result<void> removeCurrent();

    bool hasUnsavedWork() const override { return m_mode != Mode::Looking; }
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
};
