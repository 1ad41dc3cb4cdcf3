#pragma once

class QSaveFile;

namespace SavedFile {

// Puts what was written through `file` in place of the target, or nothing. QSaveFile::commit()
// alone misses a failed write of the bytes still in its buffer (a disk that fills at the end) and
// would put a cut file in place; here they are written first. On false the target is untouched,
// `file.errorString()` says why, and the file must not be committed: dropping it discards the rest.
bool commit(QSaveFile& file);

} // namespace SavedFile
