#pragma once

#include "common/Result.h"
#include "infobase/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>

// SQLite's own recovery of a damaged file: the sqlite3 shell's .recover, run as a child process on a
// copy, reads every b-tree leaf page it can find (those below a lost interior page too, which no SQL
// scan can reach) and its output is replayed into a scratch file; every recovered row is then copied
// into a new file made from the schema. Nothing here touches the damaged file itself.
namespace SqliteRecovery {

struct TableOutcome
{
    QString table;
    qint64 recovered = 0; // rows in the new file
    qint64 defaulted = 0; // rows where a NULL in a column that admits none took the column's default
    qint64 lost = 0; // rows known to have existed (record numbers up to the highest known) not recovered
    qint64 highest = 0; // highest record number known
};

struct Outcome
{
    QVector<TableOutcome> tables;
    QStringList detail; // SQLite's own messages, in English: only for a verbose report
    qint64 unattributed = 0; // recovered rows that belong to no table of ours
    qint64 recovered() const;
    qint64 lost() const;
    qint64 defaulted() const;
};

// Whether the recovery can run here: the sqlite3 shell is found and can read raw pages.
Result<void> available();

// Recovers `damagedCopy` (a copy: the recovery may read it in any way) into the new file `target`
// (which must not exist) holding `tables`, working in `workFolder`. `knownCopy`, when given, is an
// earlier consistent copy of the same tables (IBBK.sqlite): record numbers missing there were
// already gone and are not counted as lost.
Result<Outcome> recover(const QString& damagedCopy,
    const QString& target,
    const QVector<const TableDef*>& tables,
    const QString& workFolder,
    const QString& knownCopy = {});

} // namespace SqliteRecovery
