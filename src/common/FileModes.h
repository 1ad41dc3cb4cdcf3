#pragma once

#include <QString>

// The modes of the files the program makes and keeps: shared through the folder's group when the
// site's umask allows it, never with everyone. SQLite makes its files 0644 less the umask, which
// takes the group's write bit away even where the umask leaves it: the mode is set after creation.
namespace FileModes {

// Notes the process's umask once at start-up, adding "others" to it (nothing new is ever theirs).
void restrictNewFiles();
// A file just made: read and write for the owner and, when the umask allows it, the group; at most
// 0660. False when the mode could not be set.
bool shareWithGroup(const QString& file);
// A file already there (the base, the station table, a copy, the log): bits for others are
// removed, and the change is logged. True when the file was left closed to others.
bool tighten(const QString& file);

} // namespace FileModes
