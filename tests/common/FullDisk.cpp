/*
 * Runs a program in a folder whose file system is nearly full, by passing a shell script to
 * unshare. The new user and mount namespaces allow a tmpfs over the folder without real root
 * rights. The script's exit code is the program's own unless a setup step failed, and run tells
 * the two apart.
 */
#include "FullDisk.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace FullDisk {

namespace {
// Exit codes of the script itself, out of the programs' own range.
constexpr int kNoMount = 97;
constexpr int kNoCopy = 98;

// The filler takes all remaining space and is then cut by the wanted amount: with free at 65536,
// 64 KiB become available again. It is deleted before the copy out, so it never reaches the after
// folder.
const char* const kScript = R"(
dir=$1; free=$2; after=$3; shift 3
stage=$(mktemp -d) || exit 98
cp -a "$dir/." "$stage/" || exit 98
used=$(du -sb "$stage" | cut -f1)
mount -t tmpfs -o size=$((used + free + 262144)) tmpfs "$dir" || exit 97
cp -a "$stage/." "$dir/" || exit 98
rm -rf "$stage"
cat /dev/zero > "$dir/.riempimento" 2>/dev/null
truncate -s "-$free" "$dir/.riempimento" || exit 98
"$@"
rc=$?
rm -f "$dir/.riempimento"
mkdir -p "$after" && cp -a "$dir/." "$after/" || exit 98
exit $rc
)";
} // namespace

Run run(const QString& folder,
    qint64 freeBytes,
    const QString& after,
    const QString& program,
    const QStringList& arguments)
{
    Run r;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        r.why = QStringLiteral("unshare is not installed");
        return r;
    }
    QProcess p;
    // The second sh becomes $0, so the folder is $1; after shift 3, "$@" is the program with its
    // arguments.
    p.start(unshare,
        QStringList { QStringLiteral("--user"),
            QStringLiteral("--map-root-user"),
            QStringLiteral("--mount"),
            QStringLiteral("sh"),
            QStringLiteral("-c"),
            QString::fromLatin1(kScript),
            QStringLiteral("sh"),
            QDir(folder).absolutePath(),
            QString::number(freeBytes),
            QDir(after).absolutePath(),
            program }
            + arguments);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        r.why = QStringLiteral("the run did not end");
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Exit code 1 may be the program's own result, so it counts as a setup failure only with
    // unshare's message.
    if (r.exitCode == kNoMount || r.exitCode == kNoCopy
        || (r.exitCode == 1 && r.err.startsWith(QLatin1String("unshare:")))) {
        r.why = QStringLiteral("no small file system of its own can be mounted here: ") + r.err.trimmed();
        return r;
    }
    r.ran = true;
    return r;
}

} // namespace FullDisk
