#include "shell/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QUuid>

namespace {
const QString kPrefix = QStringLiteral(".brivo-lavoro-");
const QString kLockSuffix = QStringLiteral(".lock");

// A run on another machine cannot be asked whether it still lives: its lock counts for a day.
constexpr int kForeignLockMs = 24 * 3600 * 1000;
// A run killed between making its lock file and writing its owner leaves the file empty; QLockFile
// cannot tell whose it is and would count it live for a day, keeping every later copy from
// clearing what that run left. A live owner holds the file's native lock from the start, and
// removing the file takes that lock first, so only an abandoned one goes.
bool takeHalfMadeLock(QLockFile& lock, const QString& file)
{
    const QFileInfo fi(file);
    if (!fi.exists() || fi.size() > 0)
        return false;
    return lock.removeStaleLockFile() && lock.tryLock(0);
}
} // namespace

WorkFolder::WorkFolder(const QString& parent)
{
    if (!QDir().mkpath(parent))
        return;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDir dir(parent);
    m_path = dir.filePath(kPrefix + id);
    // The lock comes first, so a sweep never sees the folder without it.
    m_lock = std::make_unique<QLockFile>(m_path + kLockSuffix);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return;
    }
    m_valid = QDir().mkdir(m_path);
    if (!m_valid) {
        m_lock->unlock();
        m_lock.reset();
    }
}

WorkFolder::~WorkFolder()
{
    if (m_valid && QFileInfo::exists(m_path))
        QDir(m_path).removeRecursively();
    if (m_lock)
        m_lock->unlock();
}

QString WorkFolder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

bool WorkFolder::handOver(const QString& target)
{
    if (!m_valid || !QDir().rename(m_path, target))
        return false;
    m_valid = false;
    return true;
}

bool WorkFolder::discard(const QString& folder)
{
    const QFileInfo fi(folder);
    const QString gone = fi.dir().filePath(kPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    return QDir().rename(fi.absoluteFilePath(), gone) && QDir(gone).removeRecursively();
}

void WorkFolder::sweep(const QString& parent, const QStringList& replacedFiles)
{
    const QDir dir(parent);
    if (!dir.exists())
        return;
    bool othersAtWork = false;
    QStringList ids;
    for (const QFileInfo& fi :
        dir.entryInfoList({ kPrefix + QLatin1Char('*') }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QString id = fi.fileName().mid(kPrefix.size());
        if (id.endsWith(kLockSuffix))
            id.chop(kLockSuffix.size());
        if (!ids.contains(id))
            ids << id;
    }
    for (const QString& id : std::as_const(ids)) {
        const QString folder = dir.filePath(kPrefix + id);
        QLockFile lock(folder + kLockSuffix);
        lock.setStaleLockTime(kForeignLockMs);
        if (!lock.tryLock(0) && !takeHalfMadeLock(lock, folder + kLockSuffix)) {
            othersAtWork = true; // a run that is still at work
            continue;
        }
        if (QFileInfo(folder).isDir())
            QDir(folder).removeRecursively();
        lock.unlock();
    }
    if (othersAtWork)
        return;
    for (const QString& name : replacedFiles) {
        const QRegularExpression leftover(
            QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(name)));
        for (const QFileInfo& fi : dir.entryInfoList({ name + QStringLiteral(".*") }, QDir::Files | QDir::Hidden)) {
            if (leftover.match(fi.fileName()).hasMatch())
                QFile::remove(fi.absoluteFilePath());
        }
    }
}
