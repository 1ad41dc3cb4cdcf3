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
} // namespace ProgramFolder
