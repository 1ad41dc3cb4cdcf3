#pragma once

#include <QString>
#include <QStringList>

// The program folder gs_lrp: --home DIR, else BRIVO_HOME, else the per-user app-data folder.
namespace ProgramFolder {
// Removes "--home DIR" / "--home=DIR" from args when present.
QString resolve(QStringList& args);
QString resolve(const QString& explicitHome);
QString cacheFolder(const QString& programFolder);
QString defaultBackupFolder(const QString& programFolder); // DATADUPLEX
QString developerFolder(const QString& programFolder);
// Every file and folder the program makes from now on is closed to other users (at most 0660 and
// 0770): the base holds the password hashes and the stations may share it through a group only.
// A no-op where files have no such mode bits.
void restrictNewFiles();
} // namespace ProgramFolder
