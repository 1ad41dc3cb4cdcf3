/*
 * Keeps the program's files closed to other users through the process umask and through modes set
 * on single files. restrictNewFiles records the umask in processMask, and shareWithGroup later
 * reads it there to decide the group's bits. Outside Unix these functions change nothing and
 * report success.
 */
#include "common/FileModes.h"

#include "common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
mode_t& processMask()
{
    static mode_t mask = [] {
        // POSIX offers umask only as a swap, so reading the mask means setting it and putting it
        // back.
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}
#endif

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

namespace FileModes {

void restrictNewFiles()
{
#ifdef Q_OS_UNIX
    // Also covers what SQLite and QSaveFile create on their own (journals, temporary files).
    const mode_t current = ::umask(0);
    ::umask(current | S_IRWXO);
    processMask() = current | S_IRWXO;
#endif
}

bool shareWithGroup(const QString& file)
{
#ifdef Q_OS_UNIX
    const mode_t mask = processMask();
    // A umask of 022 gives 0640, one of 002 gives 0660; the owner's two bits are granted whatever
    // the mask says.
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!(mask & S_IRGRP))
        p |= QFileDevice::ReadGroup;
    if (!(mask & S_IWGRP))
        p |= QFileDevice::WriteGroup;
    return QFile::setPermissions(file, p);
#else
    Q_UNUSED(file);
    return true;
#endif
}

bool tighten(const QString& file)
{
#ifdef Q_OS_UNIX
    // A missing file counts as closed: there are no bits to take away.
    const QFileInfo fi(file);
    if (!fi.exists())
        return true;
    const QFileDevice::Permissions p = QFile::permissions(file);
    if (!(p & kOthers))
        return true;
    if (!QFile::setPermissions(file, p & ~kOthers)) {
        qCWarning(lcShell).noquote() << QStringLiteral(
            "%1 è aperto anche agli altri utenti e non se ne possono togliere i permessi.")
                                            .arg(QDir::toNativeSeparators(file));
        return false;
    }
    qCWarning(lcShell).noquote() << QStringLiteral(
        "%1 era aperto anche agli altri utenti: permessi ristretti al proprietario e al gruppo.")
                                        .arg(QDir::toNativeSeparators(file));
    return true;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace FileModes
