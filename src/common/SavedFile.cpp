/*
 * Commits only an open file whose buffered bytes were flushed successfully.
 */
#include "common/SavedFile.h"

#include <QSaveFile>

namespace SavedFile {

bool commit(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush())
        return false;
    return file.commit();
}

} // namespace SavedFile
