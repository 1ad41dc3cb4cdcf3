#pragma once

#include "archives/AbsenceArchive.h"
#include "common/Result.h"
#include "infobase/Cursor.h"

#include <QString>
#include <QVector>

#include <optional>

class Database;

// The absences of one worker at a time, as the registry's "Assenze" page edits them: the page binds
// its widgets to this editor, which owns the cursor on table absence and stores each period at once
// through AbsenceArchive. A cursor that could not be opened is opened again by the next command, and
// until it opens every command answers with the reason.
class AbsenceEditor
{
public:
    explicit AbsenceEditor(Database& db);
    AbsenceEditor(const AbsenceEditor&) = delete;
    AbsenceEditor& operator=(const AbsenceEditor&) = delete;

    // The worker whose periods are listed (0: none), read again; the list is empty on failure.
    void showWorker(qint64 codice);
    qint64 worker() const { return m_codice; }
    const QVector<Absence>& absences() const { return m_absences; }
    // Why the list could not be read the last time, after a worker was shown or a write; nothing when
    // it was read.
    const std::optional<Error>& readFailure() const { return m_readFailure; }
    // The listed period of that row id; nothing when it is not listed.
    std::optional<Absence> find(qint64 id) const;

    // The question a period far from the work year asks before it is stored; nothing when it is near.
    // A work year unknown (0) is this year.
    static std::optional<QString> farQuestion(const Absence& period, int workYear);
    // "Conferma l'eliminazione dell'assenza \nMalattia 03-11-2025 - 03-11-2025 ?"; nothing when the
    // period is not listed.
    std::optional<QString> deleteQuestion(qint64 id) const;

    // A new period of the worker shown; the list is read again after a write. Returns the row stored.
    Result<qint64> add(Absence period);
    // The listed period `id` replaced by `period`; the list is read again either way (a period
    // another station deleted leaves it). Returns the row stored.
    Result<qint64> change(qint64 id, Absence period);
    // Deletes the listed period `id` at once; the list is read again either way.
    Result<void> remove(qint64 id);

private:
    Result<void> ensureOpen();
    void reload(); // a failure is kept for readFailure()

    Cursor m_absence;
    bool m_open = false;
    qint64 m_codice = 0;
    QVector<Absence> m_absences;
    std::optional<Error> m_readFailure;
};
