#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Session;

// The end-of-work copy: each table the session has open becomes a stand-alone SQLite file of the
// same name (USERS.sqlite, ...) in the backup folder, without the rows marked deleted. Each file is
// written aside and renamed over the earlier copy only once complete, so an interrupted copy leaves
// the earlier one usable; one table's failure leaves the others copied.
namespace Mirroring {

struct Report
{
    QStringList copied; // table names
    QStringList failed; // "TABLE: reason"
    bool ok() const { return failed.isEmpty(); }
};

// Told when a table's copy begins (written 0) and after each piece of its file is written.
using Hook = std::function<void(const QString& table, qint64 written)>;

// ibbackup of the station record, trimmed; the DATADUPLEX folder of the program folder when empty.
QString destinationFolder(const Session& session);
// ibpath of the station record, trimmed; the program folder when empty.
QString sourceFolder(const Session& session);
// The tables the copy takes: the five of the information base, and MEMORY when the information
// base lies in the program folder.
QStringList tablesToCopy(const Session& session);
// The file that keeps a line for every end-of-work copy, in the program folder.
QString logFile(const Session& session);

} // namespace Mirroring

// Copies one table, named by its file ("USERS.sqlite"), into the destination folder; true when copied.
// A failure is recorded with SetErrorMonitor and in `report`.
bool PH_SetMirroring(Session& session, const QString& fileName, const QString& destination,
                     const Mirroring::Hook& hook = {}, Mirroring::Report* report = nullptr);
// Copies every table of the session into the destination folder. Always false, as its callers expect
// nothing from it; what happened is in `report`, the session's error record and the log file.
bool PH_InfoBaseMirroring(Session& session, const QString& source, const QString& destination,
                          const Mirroring::Hook& hook = {}, Mirroring::Report* report = nullptr);
