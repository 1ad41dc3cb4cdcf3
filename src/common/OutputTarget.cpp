/*
 * Decides whether an output the user named may be written, or a folder handed out whole, without
 * reaching the guarded files. Callers first register places with guardFolder and guardTree;
 * refusal and folderRefusal copy those lists under the mutex, then compare paths after resolving
 * links. An empty answer means no objection, and any other is the text to show. Until a place is
 * registered, refusal objects only to symbolic links.
 */
#include "common/OutputTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace {

struct Guarded
{
    QMutex mutex;
    QStringList folders; // as they were given: resolved at each question (a link may come later)
    QStringList trees;
};

Guarded& guarded()
{
    static Guarded g;
    return g;
}

// Joined to each guarded folder, so a name is refused even before its file exists.
const char* const kGuardedNames[] = { "INFOBASE.sqlite",
    "INFOBASE.sqlite-journal",
    "INFOBASE.sqlite-wal",
    "INFOBASE.sqlite-shm",
    "IBBK.sqlite",
    "IBBK.sqlite-journal",
    "MEMORY.sqlite",
    "MEMORY.sqlite-journal",
    "ACCESSI.sqlite",
    "brivo.log" };

// The path a write would reach: the file behind every link, or, for a file not there yet, the
// folder behind every link with the name added.
QString resolved(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    // canonicalPath is empty when the folder is missing too; the absolute path is then only
    // tidied, its links left as written.
    const QString folder = fi.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : QDir(folder).filePath(fi.fileName());
}

QString canonicalFolder(const QString& folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// A folder as a write would reach it: the deepest part that exists with its links resolved, the
// rest added as written.
QString reachedFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList rest;
    // With /data/link leading to /srv and nothing below it yet, /data/link/new/out climbs two
    // steps, collecting out and new, then adds them in reverse to give /srv/new/out.
    while (!path.isEmpty()) {
        const QString c = QFileInfo(path).canonicalFilePath();
        if (!c.isEmpty()) {
            QString out = c;
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                out = QDir(out).filePath(*it);
            return QDir::cleanPath(out);
        }
        const QFileInfo fi(path);
        // The root has no name to strip, so the climb ends here when even the root cannot be
        // resolved.
        if (fi.fileName().isEmpty())
            break;
        rest << fi.fileName();
        path = fi.absolutePath();
    }
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool samePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

namespace OutputTarget {

void guardFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    QMutexLocker lock(&guarded().mutex);
    if (!guarded().folders.contains(folder))
        guarded().folders << folder;
}

void guardTree(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    QMutexLocker lock(&guarded().mutex);
    if (!guarded().trees.contains(folder))
        guarded().trees << folder;
}

void reset()
{
    QMutexLocker lock(&guarded().mutex);
    guarded().folders.clear();
    guarded().trees.clear();
}

QString refusal(const QString& path)
{
    if (path.isEmpty())
        return {}; // standard output
    const QString shown = QDir::toNativeSeparators(path);
    // Tested on the path as given, since resolved would replace the link with its destination.
    if (QFileInfo(path).isSymLink())
        return QStringLiteral("Il file %1 è un collegamento simbolico: indicare il file stesso, non un collegamento.")
            .arg(shown);
    const QString target = resolved(path);
    QStringList folders, trees;
    {
        // Copies are taken so that the file system is asked about paths without holding the lock.
        QMutexLocker lock(&guarded().mutex);
        folders = guarded().folders;
        trees = guarded().trees;
    }
    const QString refused = QStringLiteral("Il file %1 è un file della base di informazioni o della stazione (%2): "
                                           "non può essere sovrascritto. Indicare un altro file.");
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(canonicalFolder(folder));
        for (const char* name : kGuardedNames) {
            const QString guardedFile = dir.filePath(QLatin1String(name));
            // The second comparison covers a guarded name that is itself a link: if
            // INFOBASE.sqlite leads to /srv/base.sqlite, writing /srv/base.sqlite is refused too.
            if (samePath(target, guardedFile) || samePath(target, resolved(guardedFile)))
                return refused.arg(shown, QDir::toNativeSeparators(guardedFile));
        }
        // brivo.log.1 and the other turns of the log.
        if (samePath(QFileInfo(target).absolutePath(), dir.path())
            && QFileInfo(target).fileName().startsWith(QLatin1String("brivo.log.")))
            return refused.arg(shown, QDir::toNativeSeparators(target));
    }
    for (const QString& tree : std::as_const(trees)) {
        const QString root = canonicalFolder(tree);
        // The slash closes the prefix: with root /b/copie, /b/copie/x is inside while /b/copie2 is
        // not.
        if (samePath(target, root) || samePath(target.left(root.size() + 1), root + QLatin1Char('/')))
            return refused.arg(shown, QDir::toNativeSeparators(root));
    }
    return {};
}

QString folderRefusal(const QString& folder, const QStringList& alsoGuarded)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QString target = reachedFolder(folder);
    QStringList folders = alsoGuarded, trees;
    {
        QMutexLocker lock(&guarded().mutex);
        folders += guarded().folders;
        trees = guarded().trees;
    }
    const auto within = [](const QString& inner, const QString& outer) {
        // The root is tested apart, because adding a slash to it gives //, which a path such as
        // /srv does not begin with.
        return samePath(inner, outer) || samePath(inner.left(outer.size() + 1), outer + QLatin1Char('/'))
            || outer == QLatin1String("/");
    };
    for (const QString& f : std::as_const(folders)) {
        // alsoGuarded comes straight from the caller, without guardFolder's check for blanks.
        if (f.trimmed().isEmpty())
            continue;
        // Only one direction counts here: with /srv/base guarded, /srv and /srv/base are refused,
        // while /srv/base/web passes this check.
        const QString guardedFolder = reachedFolder(f);
        // Whoever reads the folder would reach the base through it.
        if (within(guardedFolder, target))
            return QStringLiteral("La cartella %1 contiene la base di informazioni o i file della stazione (%2): "
                                  "indicare un'altra cartella.")
                .arg(shown, QDir::toNativeSeparators(guardedFolder));
    }
    for (const QString& t : std::as_const(trees)) {
        const QString root = reachedFolder(t);
        // For trees both directions count: with /srv/copie kept, a folder inside it is refused as
        // well as /srv.
        if (within(target, root) || within(root, target))
            return QStringLiteral("La cartella %1 è o contiene le copie di riserva (%2): indicare un'altra cartella.")
                .arg(shown, QDir::toNativeSeparators(root));
    }
    return {};
}

} // namespace OutputTarget
