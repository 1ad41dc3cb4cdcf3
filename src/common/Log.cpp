/*
 * Routes Qt's messages into a size-limited log file and writes failures down through the same
 * path. open installs handler, which formats and scrubs each message, opens the file when first
 * needed, rotates it when full and passes categories outside "brivo." on to the earlier handler.
 * The LogFile returned by state() is shared by them all: it holds the file, its path and the
 * handler that close puts back, and its mutex is held while a line is written.
 */
#include "common/Log.h"

#include "common/FileModes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcInfobase, "brivo.infobase")
Q_LOGGING_CATEGORY(lcShell, "brivo.shell")
Q_LOGGING_CATEGORY(lcAccess, "brivo.access")
Q_LOGGING_CATEGORY(lcArchives, "brivo.archives")
Q_LOGGING_CATEGORY(lcRoster, "brivo.roster")
Q_LOGGING_CATEGORY(lcReports, "brivo.reports")
Q_LOGGING_CATEGORY(lcForms, "brivo.forms")
Q_LOGGING_CATEGORY(lcCli, "brivo.cli")

namespace {

QString kindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None:
        return QStringLiteral("none");
    case ErrorKind::Conflict:
        return QStringLiteral("conflict");
    case ErrorKind::Busy:
        return QStringLiteral("busy");
    case ErrorKind::DuplicateKey:
        return QStringLiteral("duplicate key");
    case ErrorKind::NotFound:
        return QStringLiteral("not found");
    case ErrorKind::Refused:
        return QStringLiteral("refused");
    case ErrorKind::Invalid:
        return QStringLiteral("invalid");
    case ErrorKind::Io:
        return QStringLiteral("io");
    case ErrorKind::Database:
        return QStringLiteral("database");
    }
    return {};
}

struct LogFile
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    bool active = false;
    QString path;
    QString marker; // the file whose presence makes the folder a program folder
    QtMessageHandler previous = nullptr;
};

LogFile& state()
{
    static LogFile s;
    return s;
}

QString generation(const QString& path, int n) { return path + QLatin1Char('.') + QString::number(n); }

// Expects the caller to hold the mutex. On failure s.file stays empty, so the next message tries
// again.
bool openFile(LogFile& s)
{
    auto f = std::make_unique<QFile>(s.path);
    // Asked before open, which creates the file and would make the answer false every time.
    const bool fresh = !f->exists();
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The causes name tables and folders of the station: the owner and the stations' group only.
    constexpr QFileDevice::Permissions others
        = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (fresh) {
        FileModes::shareWithGroup(s.path);
    } else if (f->permissions() & others) {
        // Said in the file itself: a message from here would come back to this handler.
        if (f->setPermissions(f->permissions() & ~others))
            f->write(QStringLiteral("%1 warning brivo.shell: %2 era aperto anche agli altri utenti: permessi "
                                    "ristretti al proprietario e al gruppo.\n")
                         .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), s.path)
                         .toUtf8());
    }
    s.file = std::move(f);
    return true;
}

// brivo.log becomes brivo.log.1, .1 becomes .2 and so on; the oldest is dropped.
void rotate(LogFile& s)
{
    s.file.reset();
    QFile::remove(generation(s.path, Log::kGenerations));
    // From the highest number down, because QFile::rename does not overwrite: with three
    // generations .2 moves to .3 first, then .1 to .2, which leaves .1 free for the current file.
    for (int n = Log::kGenerations - 1; n >= 1; --n)
        QFile::rename(generation(s.path, n), generation(s.path, n + 1));
    QFile::rename(s.path, generation(s.path, 1));
    openFile(s);
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogFile& s = state();
    const char* category = context.category ? context.category : "default";
    const bool ours = std::strncmp(category, "brivo.", 6) == 0;
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        previous = s.previous;
        // Retried at each message while there is no file, so logging starts by itself once the
        // marker appears.
        if (s.active && !s.file && (s.marker.isEmpty() || QFileInfo::exists(s.marker)))
            openFile(s);
        if (s.file) {
            // The multi-argument arg fills its places in one pass, so a %1 inside the message
            // stays as written.
            const QByteArray line = QStringLiteral("%1 %2 %3: %4\n")
                                        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                            QLatin1String(levelName(type)),
                                            QLatin1String(category),
                                            Log::scrubbed(message))
                                        .toUtf8();
            // The limit counts the line about to be written: 1,048,500 bytes plus a line of 100
            // exceeds 1,048,576 and rotates first. An empty file is not rotated, so a line longer
            // than the limit is still written whole.
            if (s.file->size() > 0 && s.file->size() + line.size() > Log::kFileLimit)
                rotate(s);
            // Tested again because rotate may have failed to reopen the file.
            if (s.file) {
                s.file->write(line);
                s.file->flush();
            }
        }
    }
    // Called after the lock is released, so a slow earlier handler does not hold up the log lines
    // of other threads.
    if (!ours && previous)
        previous(type, context, message);
}

} // namespace

namespace Log {

QString fileName(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("brivo.log")); }

bool open(const QString& programFolder, const QString& onlyBeside)
{
    if (programFolder.isEmpty() || !QDir(programFolder).exists())
        return false;
    LogFile& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.file.reset();
        s.path = fileName(programFolder);
        s.marker = onlyBeside.isEmpty() ? QString() : QDir(programFolder).filePath(onlyBeside);
        // handler is already installed here; installing it again would return handler itself as
        // the previous one, and messages of other categories would make it call itself without
        // end.
        if (s.active)
            return true;
        s.active = true;
    }
    s.previous = qInstallMessageHandler(handler);
    return true;
}

void close()
{
    LogFile& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.active)
        return;
    s.active = false;
    s.file.reset();
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
}

QString scrubbed(const QString& text)
{
    // The match runs from the Argon2 prefix up to a blank, a quote or a closing bracket, so the
    // text around it survives: ('$argon2id$v=19$abc') becomes ('<hash>').
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$[^\\s'\")]*"));
    QString out = text;
    out.replace(hash, QStringLiteral("<hash>"));
    return out;
}

} // namespace Log

void logFailure(const Error& error, const QLoggingCategory& category)
{
    // Only an error with neither kind nor message is skipped; a message with kind None is still
    // logged, as [none].
    if (error.kind == ErrorKind::None && error.message.isEmpty())
        return;
    qCWarning(category).noquote() << QStringLiteral("[%1] %2%3")
                                         .arg(kindName(error.kind),
                                             error.message,
                                             error.cause.isEmpty() ? QString() : QStringLiteral(" — ") + error.cause);
}
