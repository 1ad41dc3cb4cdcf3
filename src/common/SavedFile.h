#pragma once

#include <QString>

class QByteArray;
class QFileDevice;
class QSaveFile;

namespace SavedFile {

// Puts what was written through `file` in place of the target, or nothing. QSaveFile::commit()
// alone misses a failed write of the bytes still in its buffer (a disk that fills at the end) and
// would put a cut file in place; here they are written first. On false the target is untouched,
// `file.errorString()` says why, and the file must not be committed: dropping it discards the rest.
bool commit(QSaveFile& file);

// Writes every byte or fails. A disk that fills takes part of a write without a word, and only a
// further write tells: a writer that takes a short write for a whole one leaves a cut file.
bool write(QSaveFile& file, const QByteArray& bytes);

// Whether `file` failed because its disk is full (or the user's share of it is used up).
bool diskFull(const QFileDevice& file);
// What the user is told when the disk that holds `path` is full: the file is named.
QString diskFullMessage(const QString& path);
// The message for an output that could not be written: the full disk said as such, else `otherwise`.
QString failure(const QFileDevice& file, const QString& path, const QString& otherwise);

} // namespace SavedFile
