#pragma once

#include "common/Result.h"
#include "infobase/Schema.h"
#include "shell/Environment.h"
#include "shell/SqliteRecovery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

class Session;

// The check, repair and rebuild of the station table and the information base.
//
// Check: the file is an SQLite file of ours (not empty, not foreign), SQLite's integrity check, and
// every row against the schema. A hot journal is an interrupted write that the next opening undoes,
// not damage. Repair of a file whose pages are damaged: REINDEX when only indexes are wrong;
// otherwise SQLite's own recovery (SqliteRecovery) into a new file, which replaces the content of the
// damaged one under SQLite's write lock (SqliteWriteLock), the damaged file being kept aside under a
// dated name. Rebuild: deleted rows purged, indexes rebuilt, the file compacted, and a consistent
// copy IBBK.sqlite left beside it. A base on which another station has a live session is neither
// repaired nor rebuilt: what is skipped is said, with the reason, and IBBK.sqlite stays as it was.
//
// Everything here opens connections of its own and shows nothing, so it may run on any thread.
namespace InfoBaseCheck {

struct FileCheck
{
    QString file;
    bool exists = false;
    bool consistent = false;
    bool onlyIndexes = false; // every problem found concerns an index
    bool interruptedWrite = false; // a hot journal beside the file: the next opening undoes that write
    QString finding; // what is wrong, in Italian ("file vuoto", "pagine danneggiate", ...)
    QStringList problems; // SQLite's own messages, in English
    QStringList badRows; // rows that break the schema, in Italian, one per line
    qint64 badCount = 0; // how many rows break it (badRows lists the first ones)
};
// Reads the file without changing it. With `tables`, the file must hold them (a file of ours) and
// every row is checked against their fields.
FileCheck checkFile(const QString& file, const QVector<const TableDef*>& tables = {});

// Every row of the table that a plain reading still finds, in id order (stored columns: id,
// rowversion, deleted, fields). Never creates the file.
QVector<QVariantList> readableRows(const QString& file, const TableDef& def);

// The rows of `def` as far as they can be read: a plain reading, and when that finds none, SQLite's
// recovery of a copy of the file (which holds `tables`), made in a work folder beside it. The file
// itself is never changed.
QVector<QVariantList> recoveredRows(const QString& file, const QVector<const TableDef*>& tables, const TableDef& def);

// Keeps a copy of the file as found (hot journal included) under a dated name beside it.
Result<QString> keepAside(const QString& file);

struct FileRepair
{
    QString name; // MEMORY or INFOBASE
    QString asideFile; // the damaged file, kept
    bool indexesOnly = false;
    SqliteRecovery::Outcome outcome;
    // Recovered rows whose contents break the schema: a damaged page gave them back altered.
    qint64 altered = 0;
    QStringList alteredRows;
    // Users taken back from a copy because their rows could not be recovered.
    QStringList restoredUsers;
    QString restoredFrom; // the copy's date, GG-MM-AAAA
};

struct Problem
{
    int number = 0;
    QString message;
};

struct Report
{
    QStringList lines; // what was found and done, in Italian
    QStringList detail; // SQLite's own messages, in English, for a verbose report
    bool damaged = false; // a check found a problem
    bool repaired = false;
    bool interrupted = false; // an interrupted write was found (not damage)
    bool noBase = false; // there is no information base where the station points
    QVector<FileRepair> repairs;
    QStringList skipped; // "TABLE: reason" of every table the rebuild left alone
    QVector<Problem> errors; // every error met, in order (the last one is what the monitor keeps)
    bool ok() const { return errors.isEmpty(); }
    qint64 lost() const;
    qint64 altered() const;
    // The repair in a few Italian lines with its counts per table; empty when nothing was repaired.
    QStringList summary() const;
};

struct Options
{
    bool verifyOnly = false;
    // The longest a repair may take, from the moment it holds the write lock: past it, it reports
    // and stops, the base left as it was.
    int repairSeconds = 15 * 60;
    // The copy that gives back the users a repair could not recover (the one that recognised the
    // administrator); empty: IBBK.sqlite beside the base.
    QString usersCopy;
    qint64 ownSession = 0; // this session's row in station_session, never counted as another station
    ProgressHook progress;
    TablesHook tables; // tables checked or rebuilt so far, of those to do
};

// The whole check of a station and its information base (folder or postgresql:// URI). No
// connection of the caller may be open on the files while it runs.
Report run(const QString& programFolder, const QString& ibpath, const Options& options);

// The check and repair of the station table alone, for a station that cannot open it: what can be
// read is kept, and the base, which may lie anywhere, is left alone.
Report runStation(const QString& programFolder, const Options& options);

// While a repair holds the base's write lock, the file beside it that tells waiting stations so
// (see Database::repairInProgress); removed when the repair ends.
class RepairNotice
{
public:
    RepairNotice(const QString& file, const QDateTime& until);
    ~RepairNotice();
    RepairNotice(const RepairNotice&) = delete;
    RepairNotice& operator=(const RepairNotice&) = delete;

private:
    QString m_file;
};

// Error numbers the monitor records.
int errorNumber(ErrorKind kind);
// The number recorded with the summary of a repair that lost nothing.
constexpr int kRepairedNumber = 1760;

// The check of the start-up: closes the session's tables, runs it (through the hooks' runner, on
// connections of its own), records every error with SetErrorMonitor (the repair's summary last),
// and opens the station table again (the caller then opens every table).
Report runAtStartup(Session& session, const CheckHooks& hooks = {});

} // namespace InfoBaseCheck

// Records an error of the rebuild in the session's em_number / em_msg; the work goes on.
void SetErrorMonitor(Session& session, int number, const QString& message);
