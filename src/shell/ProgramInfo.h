#pragma once

#include <QString>
#include <QStringList>

// What the programs say about themselves: --version, --help and the "Informazioni" box.
namespace ProgramInfo {
QString version(); // the program's, e.g. "3.2"
QString sqliteVersion(); // of the SQLite library the Qt driver uses; empty without the driver
// "brivo 3.2" followed by the versions of the schema, Qt and SQLite, one a line.
QStringList versionLines(const QString& program);
// The usage of the desktop program, in Italian.
QString desktopHelp();
// Why the desktop program cannot show a window here, or empty when it can: on X11/Wayland systems
// no display and no platform chosen by hand.
QString missingDisplay(const QStringList& args);
} // namespace ProgramInfo
