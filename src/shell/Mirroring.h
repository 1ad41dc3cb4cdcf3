#pragma once

#include "infobase/Location.h"

#include <QString>
#include <QStringList>

#include <functional>

class Session;

// The end-of-work copy: each table the session has open becomes a stand-alone SQLite file of the
// same name (USERS.sqlite, ...), without the rows marked deleted. In the backup folder:
//
//   copie/AAAAMMGG-hhmmss/   one folder per complete copy (a generation), the newest ones kept
//   USERS.sqlite, ...        the newest copy of each table, where every earlier version looked
//   .brivo-lavoro-*          the copy at work; what a killed run left is removed by the next one
//
// The tables are written into the work folder first; a generation appears only once every table
// is complete (one rename), and each file beside it is replaced only by a complete one. One
// table's failure leaves the others copied.
namespace Mirroring {

inline constexpr int kDefaultGenerations = 7;

struct Report
{
    QStringList copied; // table names
    QStringList failed; // "TABLE: reason"
    QString generation; // folder of the new generation; empty when none was made
    bool ok() const { return failed.isEmpty(); }
};

struct Step
{
    QString table;
    int done = 0; // tables finished so far
    int total = 0; // tables to copy
    qint64 written = 0; // rows of `table` written so far
};
// Told when a table's copy begins (written 0), as its rows are written, and when all is done.
using Hook = std::function<void(const Step& step)>;

// What one copy needs, read from the session on its own thread so that the copy can run anywhere.
struct Plan
{
    Location source; // the information base
    QString programFolder; // its station file, for MEMORY
    QStringList tables;
    QString destination; // the backup folder
    int generations = kDefaultGenerations; // 0: no generation, only the files beside them
    QStringList inUse; // files the copy must never replace (the session's own containers)
};

// ibbackup of the station record, trimmed; the DATADUPLEX folder of the program folder when empty.
QString destinationFolder(const Session& session);
// ibpath of the station record, trimmed; the program folder when empty.
QString sourceFolder(const Session& session);
// The tables the copy takes: the five of the information base, and MEMORY when the information
// base lies in the program folder.
QStringList tablesToCopy(const Session& session);
// Generations kept: the station's ibbkgen, 7 when not set.
int generationsToKeep(const Session& session);
// The file that keeps a line for every end-of-work copy, in the program folder.
QString logFile(const Session& session);
// The folder holding the generations of a backup folder, and the generations there, newest first.
QString generationsFolder(const QString& destination);
QStringList generations(const QString& destination);

Plan plan(const Session& session, const QString& destination, const QStringList& tables);
// The copy itself, on any thread: it opens connections of its own to the information base and the
// station file and closes them before it returns; the session's connections are never touched.
Report copy(const Plan& plan, const Hook& hook = {});
// Back on the session's thread: failures into the error record, a line in the log, and the time of
// the last complete copy into the station record.
void record(Session& session, const Plan& plan, const Report& report);

} // namespace Mirroring

// Copies one table, named by its file ("USERS.sqlite"), into the destination folder (the file
// beside the generations only); true when copied. A failure is recorded with SetErrorMonitor and
// in `report`.
bool PH_SetMirroring(Session& session,
    const QString& fileName,
    const QString& destination,
    const Mirroring::Hook& hook = {},
    Mirroring::Report* report = nullptr);
// Copies every table of the session into the destination folder. Always false, as its callers expect
// nothing from it; what happened is in `report`, the session's error record and the log file.
bool PH_InfoBaseMirroring(Session& session,
    const QString& source,
    const QString& destination,
    const Mirroring::Hook& hook = {},
    Mirroring::Report* report = nullptr);
