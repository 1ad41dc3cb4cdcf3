#pragma once

#include "infobase/Schema.h"
#include "shell/Environment.h"
#include "shell/Result.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class Session;

// The check, repair and rebuild of the station table and the information base.
//
// Check: SQLite's integrity check of each file. Repair of a file whose check fails: REINDEX when
// only indexes are wrong; otherwise every row that can still be read is copied, table by table,
// into a fresh file that takes the damaged file's place, and the damaged file is kept aside under a
// dated name (never deleted). Rebuild: deleted rows purged, indexes rebuilt, the file compacted,
// and a consistent copy IBBK.sqlite left beside it. A base on which another station has a live
// session is neither repaired nor rebuilt: its tables are skipped and the error recorded.
namespace InfoBaseCheck {

struct FileCheck
{
    QString file;
    bool exists = false;
    bool consistent = false;
    bool onlyIndexes = false; // every problem found concerns an index
    QStringList problems;
};
// Opens the file read-only on a connection of its own; a file that cannot be read is not consistent.
FileCheck checkFile(const QString& file);

struct Salvaged
{
    QVector<QVariantList> rows; // stored columns: id, rowversion, deleted, fields
    qint64 unreadable = 0;      // rows known to exist that could not be read
};
// Every row of the table that can still be read from the file, in id order.
Salvaged salvageRows(const QString& file, const TableDef& def);

struct RepairOutcome
{
    QString asideFile;            // the damaged file, kept
    QStringList lines;            // what was kept, per table
    qint64 rowsKept = 0;
    qint64 rowsLost = 0;
};
// Keeps a copy of the file as found (hot journal included) under a dated name beside it.
Result<QString> keepAside(const QString& file);
// Rebuilds `file` from what can be read, after keeping it aside unless `aside` names the copy
// already kept. Nothing is replaced when not a single row could be read.
Result<RepairOutcome> repairFile(const QString& file, const QVector<const TableDef*>& tables,
                                 const QString& aside = {});

struct Problem
{
    int number = 0;
    QString message;
};

struct Report
{
    QStringList lines;      // what was found and done, for the terminal or a log
    bool damaged = false;   // a check found a problem
    bool repaired = false;
    QVector<Problem> errors; // every error met, in order (the last one is what the monitor keeps)
    bool ok() const { return errors.isEmpty(); }
};

struct Options
{
    bool verifyOnly = false;
    qint64 ownSession = 0; // this session's row in station_session, never counted as another station
    ProgressHook progress;
    TablesHook tables; // tables checked or rebuilt so far, of those to do
};

// The whole check of a station and its information base (folder or postgresql:// URI). No
// connection of the caller may be open on the files while it runs.
Report run(const QString& programFolder, const QString& ibpath, const Options& options);

// Error numbers the monitor records.
int errorNumber(ErrorKind kind);

// The check of the start-up: closes the session's tables, runs it (through the hooks' runner, on
// connections of its own), records every error with SetErrorMonitor, and opens the station table
// again (the caller then opens every table).
Report runAtStartup(Session& session, const CheckHooks& hooks = {});

} // namespace InfoBaseCheck

// Records an error of the rebuild in the session's em_number / em_msg; the work goes on.
void SetErrorMonitor(Session& session, int number, const QString& message);
// The rebuild of the information base in the given folder (or URI): purge, reindex, compaction,
// IBBK.sqlite. Errors go to SetErrorMonitor.
void SetInfoBase(Session& session, const QString& xi_dbcpath);
