#include "cli/Cli.h"
#include "common/Clock.h"
#include "shell/ProgramFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

// The command word: the first argument that is not --home and its folder.
// The command word and the word after it.
QStringList commandWords(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc && words.size() < 2; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--home")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--home=")))
            continue;
        words << a;
    }
    return words;
}

// The commands that paint PDF pages: the prints, and the close of a month, which archives them.
bool makesPdf(int argc, char** argv)
{
    const QStringList words = commandWords(argc, argv);
    if (words.isEmpty())
        return false;
    return words.first() == QLatin1String("print")
        || (words.first() == QLatin1String("card") && words.size() > 1 && words.at(1) == QLatin1String("close"));
}

QtMessageHandler g_defaultHandler = nullptr;

// The platform's own notice about a missing runtime folder says nothing to the user of a command.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
}

// The command's output went to a file on a disk with no room left: a lost output is then said as
// a full disk, not left without a word.
bool outputDiskFull()
{
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    struct statvfs fs
    {
    };
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode) || fstatvfs(STDOUT_FILENO, &fs) != 0)
        return false;
    return quint64(fs.f_bavail) * quint64(fs.f_frsize) < 64 * 1024;
#else
    return false;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    ProgramFolder::restrictNewFiles();
    Clock::readZoneOnce();
#ifdef SIGPIPE
    // A reader that stops early (| head) must not kill the command before it ends its session,
    // or the station would count as live for minutes: the writes fail instead, and the exit code
    // says so.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::unique_ptr<QCoreApplication> app;
    if (makesPdf(argc, argv)) {
        // PDF text needs a GUI application; no window is ever shown.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        g_defaultHandler = qInstallMessageHandler(quietHandler);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("fendra"));
    QCoreApplication::setApplicationName(QStringLiteral("brivo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int rc = runCli(args, out, err);
    out.flush();
    err.flush();
    const bool outputLost = out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (outputLost && outputDiskFull()) {
        err << QStringLiteral("Spazio su disco esaurito: l'uscita del comando non è stata scritta per intero.")
            << Qt::endl;
        err.flush();
    }
    return rc == 0 && outputLost ? 1 : rc;
}
