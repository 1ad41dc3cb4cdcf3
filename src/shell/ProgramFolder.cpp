/*
 * Settles the program folder from an option, an environment variable or the platform's per-user
 * location, and joins fixed names to it for the subfolders; no folder is created here.
 */
#include "shell/ProgramFolder.h"

#include "common/FileModes.h"

#include <QDir>
#include <QStandardPaths>

namespace ProgramFolder {

QString resolve(const QString& explicitHome)
{
    QString home = explicitHome;
    if (home.isEmpty())
        home = qEnvironmentVariable("BRIVO_HOME");
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // A relative path is tied to the working directory of this moment, so a later change of
    // directory does not move the program folder.
    return QDir::cleanPath(QDir(home).absolutePath());
}

QString resolve(QStringList& args)
{
    QString home;
    // The first match ends the search, so a second --home stays in args. A last "--home" without a
    // value stays too, and "--home=" gives an empty home, which falls back to BRIVO_HOME.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--home") && i + 1 < args.size()) {
            home = args.at(i + 1);
            args.remove(i, 2);
            break;
        }
        if (args.at(i).startsWith(QLatin1String("--home="))) {
            home = args.at(i).mid(7);
            args.removeAt(i);
            break;
        }
    }
    return resolve(home);
}

QString cacheFolder(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("cache")); }

QString defaultBackupFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("DATADUPLEX"));
}

QString developerFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("developer"));
}

void restrictNewFiles() { FileModes::restrictNewFiles(); }

} // namespace ProgramFolder
