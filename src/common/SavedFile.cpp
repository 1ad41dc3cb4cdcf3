/*
 * Guards an output file against a partial write: the bytes go in through write(), commit() puts
 * them in place, and after a false the same device is handed to failure() for its message.
 */
#include "common/SavedFile.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>

#include <cerrno>

namespace SavedFile {

bool commit(QSaveFile& file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush()) {
        // A flush that wrote part of the buffer says nothing of why; writing the rest tells.
        file.flush();
        return false;
    }
    return file.commit();
}

bool write(QSaveFile& file, const QByteArray& bytes)
{
    // A short write resumes where it stopped: if 4 of 10 bytes are taken, the next call offers the
    // other 6.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too, or the loop would never end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool diskFull(const QFileDevice& file)
{
    const QString why = file.errorString();
#ifdef EDQUOT
    if (why == qt_error_string(EDQUOT))
        return true;
#endif
    return file.error() == QFileDevice::ResourceError || why == qt_error_string(ENOSPC);
}

QString diskFullMessage(const QString& path)
{
    return QStringLiteral("Spazio su disco esaurito: %1").arg(QDir::toNativeSeparators(path));
}

QString failure(const QFileDevice& file, const QString& path, const QString& otherwise)
{
    return diskFull(file) ? diskFullMessage(path) : otherwise;
}

} // namespace SavedFile
