#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// A folder for work files inside a folder of ours (the backup folder, the information base's
// folder), never the system's temporary folder: a run that is killed leaves it where the next run
// finds it. The folder is ".brivo-lavoro-<id>", held by the lock file ".brivo-lavoro-<id>.lock"
// beside it for as long as the object lives, and removed with the object unless handed over.
class WorkFolder
{
public:
    explicit WorkFolder(const QString& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;
    // Renames the folder to `target` (same volume); it is then no longer removed. False when the
    // rename fails (the folder stays and is removed as usual).
    bool handOver(const QString& target);

    // Removes what earlier runs left in `parent`: work folders whose lock nobody holds and, when no
    // run is at work there, files left by an interrupted replacement of `replacedFiles` (the
    // "NAME.XXXXXX" a safe write leaves on systems without unnamed temporary files).
    // Removes `folder` so that a run killed meanwhile leaves no half of it under its name: it is
    // renamed to a work folder beside it first, which a later sweep clears if need be.
    static bool discard(const QString& folder);

    static void sweep(const QString& parent, const QStringList& replacedFiles = {});

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_valid = false;
};
