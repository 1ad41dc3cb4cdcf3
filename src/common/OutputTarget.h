#pragma once

#include <QString>
#include <QStringList>

// The files no output of the program may replace: the information base with its journal and WAL,
// IBBK.sqlite, the station table, the log and the kept copies (copie/). A command or a form that
// writes a file the user named asks here first; the answer looks through symbolic links, so a
// link that leads to one of them is refused as the file itself is.
namespace OutputTarget {

// Adds the files of a folder (the information base's, the program folder) to those guarded, and
// a folder whose whole content is guarded (the kept copies of a backup folder). For the process.
void guardFolder(const QString& folder);
void guardTree(const QString& folder);
// Forgets every guarded place (tests).
void reset();
// Empty when `path` may be written; otherwise the Italian refusal, naming the file. A target
// that is itself a symbolic link is refused too: an output is written beside its target and
// renamed over it, never through a link.
QString refusal(const QString& path);
// Empty when a folder may be given whole to outputs that others read (a web server's): it must be
// neither a guarded folder (nor the folder of `alsoGuarded`) nor one that holds any of them at some
// depth, nor lie inside a guarded tree, links looked through. Otherwise the Italian refusal.
QString folderRefusal(const QString& folder, const QStringList& alsoGuarded = {});

} // namespace OutputTarget
