#pragma once

#include "common/Result.h"
#include "infobase/Schema.h"

#include <QDeadlineTimer>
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
    // Rows whose record lacked values (a NULL, or a field missing from a cut record) that took the
    // column's default: damage, unless the earlier copy holds the row just so.
    qint64 defaulted = 0;
    // Pieces that are no row: a record number far beyond the table's known range, or the damaged
    // one of two rows that claim one number.
    qint64 discarded = 0;
    qint64 lost = 0; // rows known to have existed (record numbers up to the highest known) not recovered
    qint64 highest = 0; // highest record number known
    QStringList damagedRows; // "TABLE n. ID: why" for each defaulted or discarded row, the first ones
};

struct Outcome
{
    QVector<TableOutcome> tables;
    QStringList detail; // SQLite's own messages, in English: only for a verbose report
    qint64 unattributed = 0; // recovered rows that belong to no table of ours
    qint64 recovered() const;
    qint64 lost() const;
    qint64 defaulted() const;
    qint64 discarded() const;
};

// Whether the recovery can run here: the sqlite3 shell is found and can read raw pages.
Result<void> available();

// Recovers `damagedCopy` (a copy: the recovery may read it in any way) into the new file `target`
// (which must not exist) holding `tables`, working in `workFolder`. `knownCopy`, when given, is an
// earlier consistent copy of the same tables (IBBK.sqlite): record numbers missing there were
// already gone and are not counted as lost; its schema also places the rows of a file whose own
// schema pages are lost. Past `deadline` the recovery stops and fails, leaving nothing.
Result<Outcome> recover(const QString& damagedCopy,
    const QString& target,
    const QVector<const TableDef*>& tables,
    const QString& workFolder,
    const QString& knownCopy = {},
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// How many numbers of 1..highest are neither in `present` nor already missing in `known` (an
// earlier copy, whose own gaps are rows removed for good by a rebuild); both sorted ascending.
// Counted from the numbers themselves, never by walking the range.
qint64 countLost(const QVector<qint64>& present, qint64 highest, const QVector<qint64>* known);

// The highest record number that belongs to the table: the numbers, sorted ascending, are taken
// from `knownTop` up while each lies within reach of the last (a gap wider than any the table can
// have marks the rest as damaged numbers).
qint64 plausibleTop(const QVector<qint64>& sortedIds, qint64 knownTop);

} // namespace SqliteRecovery
