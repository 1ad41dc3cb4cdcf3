#pragma once

#include <QString>
#include <QStringList>

// A program run with one folder on a small file system of its own (a tmpfs in a mount namespace
// of the run, gone with it) that is full but for `freeBytes`: a real full disk, with no mount left
// behind whatever happens to the test. The folder's content is copied in first, and what the run
// left there is copied out to `after`.
namespace FullDisk {

struct Run
{
    bool ran = false; // false: no such file system can be had here (`why` says why)
    int exitCode = -1;
    QString out;
    QString err;
    QString why;
};

Run run(const QString& folder,
    qint64 freeBytes,
    const QString& after,
    const QString& program,
    const QStringList& arguments);

} // namespace FullDisk
