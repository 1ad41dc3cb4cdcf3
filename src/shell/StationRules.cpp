/*
 * Puts folder names into one stored form and keeps the backup folder apart from the base.
 * separateBackup() passes its replacement through folderText().
 */
#include "shell/StationRules.h"

#include "infobase/Location.h"

#include <QDir>

namespace StationRules {

QString folderText(const QString& folder)
{
    QString t = QDir::toNativeSeparators(folder.trimmed());
    // The size test spares a lone "/", which would otherwise become empty.
    while (t.size() > 1 && (t.endsWith(QLatin1Char('\\')) || t.endsWith(QLatin1Char('/'))))
        t.chop(1);
    if (t.isEmpty())
        return t;
    if (!t.endsWith(QDir::separator()))
        t += QDir::separator();
    return t;
}

QString separateBackup(const QString& ibpath, const QString& ibbackup, const QString& programFolder)
{
    const QString backup = ibbackup.trimmed();
    // A PostgreSQL base has no folder that the backup could coincide with.
    if (backup.isEmpty() || Location::isPostgresUri(ibpath))
        return backup;
    const QString base = ibpath.trimmed().isEmpty() ? programFolder : ibpath;
    const auto same = [](const QString& t) { return Location::folderPath(t).toUpper(); };
    if (same(base) != same(backup))
        return backup;
    return folderText(QDir(Location::folderPath(backup)).filePath(QStringLiteral("TREMAGO")));
}

} // namespace StationRules
