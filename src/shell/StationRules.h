#pragma once

#include <QString>

// Rules of the station settings that need no form.
namespace StationRules {
// A chosen folder as the settings keep it: trimmed, native separators, ending in one separator.
QString folderText(const QString& folder);
// The backup folder to keep when the settings close: when it names the information-base folder
// itself (letter case and a trailing separator ignored), its subfolder TREMAGO, so that the copy
// never lands on the base it copies. Empty stays empty: the copy then goes to DATADUPLEX, which is
// never the information-base folder. An empty ibpath names the program folder, where the base then lies.
QString separateBackup(const QString& ibpath, const QString& ibbackup, const QString& programFolder);
} // namespace StationRules
