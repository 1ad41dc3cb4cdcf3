/*
 * Takes SQLite's write lock on a database file by opening a connection and leaving a BEGIN
 * IMMEDIATE transaction open on it. That one connection, m_db, is the state the methods share: the
 * list of stations and the byte copy are both read through it while the lock stands. Replacing the
 * content comes last, because it ends the transaction, runs a backup over the file and closes the
 * connection. When that step is not reached, the destructor rolls back and closes instead.
 */
#include "shell/SqliteWriteLock.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace {

// A null handle is what sqlite3_open_v2 leaves when it could not even allocate the connection, so
// there is no object to ask for a message.
QString lastError(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

} // namespace

SqliteWriteLock::~SqliteWriteLock()
{
    // Null once replaceContentWith has tried its backup, which closes the connection itself. The
    // result of ROLLBACK is ignored: after a failed open or BEGIN there is no transaction to end,
    // and closing still has to follow.
    if (m_db) {
        execute(m_db, "ROLLBACK");
        sqlite3_close_v2(m_db);
    }
}

Result<std::unique_ptr<SqliteWriteLock>> SqliteWriteLock::take(const QString& file, int timeoutMs)
{
    std::unique_ptr<SqliteWriteLock> lock(new SqliteWriteLock);
    lock->m_file = file;
    const QByteArray path = QDir::toNativeSeparators(file).toUtf8();
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. A
    // failed open usually still yields a handle, which the destructor of `lock` closes on return.
    if (sqlite3_open_v2(path.constData(), &lock->m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Impossibile aprire %1.").arg(QDir::toNativeSeparators(file)),
            lastError(lock->m_db));
    sqlite3_busy_timeout(lock->m_db, timeoutMs);
    // BEGIN IMMEDIATE plays back a hot journal first, as any opening would, then holds the write lock.
    const int rc = sqlite3_exec(lock->m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The low byte of an extended code is its primary code: SQLITE_BUSY_RECOVERY is 261, and
        // 261 & 0xff gives 5, SQLITE_BUSY. Any other cause ends as Invalid.
        const int primary = sqlite3_extended_errcode(lock->m_db) & 0xff;
        const QString cause = lastError(lock->m_db);
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return makeError(ErrorKind::Busy,
                QStringLiteral("%1 è occupato da un'altra stazione che sta registrando: riparazione non eseguita.")
                    .arg(QDir::toNativeSeparators(file)),
                cause);
        return makeError(ErrorKind::Invalid,
            QStringLiteral("%1 non può essere bloccato.").arg(QDir::toNativeSeparators(file)),
            cause);
    }
    return lock;
}

QStringList SqliteWriteLock::liveStations(const QString& since, qint64 ownId) const
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    // Heartbeats are compared as text, so `since` must be written in the same format as the
    // column.
    if (sqlite3_prepare_v2(m_db,
            "SELECT station, host, username FROM station_session WHERE heartbeat >= ? AND id <> ? ORDER BY id",
            -1,
            &st,
            nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return out;
    }
    const QByteArray s = since.toUtf8();
    sqlite3_bind_text(st, 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, ownId);
    // The three-argument arg() below substitutes in one pass, so a percent sign in a host or user
    // name is not taken for a placeholder.
    auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    // A station with two programs at work is one station.
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString station = QStringLiteral("stazione %1 (%2, utente %3)").arg(text(0), text(1), text(2));
        if (!out.contains(station))
            out << station;
    }
    sqlite3_finalize(st);
    return out;
}

Result<void> SqliteWriteLock::copyTo(const QString& target) const
{
    const QString shown = QDir::toNativeSeparators(m_file);
    sqlite3_file* file = nullptr;
    // Asks SQLite for the file object behind the connection, so that the bytes are read through
    // the handle that is already open.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return makeError(ErrorKind::Io, QStringLiteral("Lettura di %1 non riuscita.").arg(shown));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return makeError(ErrorKind::Io, QStringLiteral("Lettura di %1 non riuscita.").arg(shown));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return makeError(ErrorKind::Io,
            QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target)),
            out.errorString());
    QByteArray chunk;
    for (sqlite3_int64 at = 0; at < size;) {
        // Pieces of at most 1 MiB: a file of 2500000 bytes goes as 1048576, 1048576 and 402848. An
        // empty file skips the loop and gives an empty target.
        const int n = int(std::min<sqlite3_int64>(1 << 20, size - at));
        chunk.resize(n);
        const int rc = file->pMethods->xRead(file, chunk.data(), n, at);
        // On a short read SQLite fills the rest of the buffer with zeros, so the chunk still holds
        // n bytes.
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return makeError(ErrorKind::Io, QStringLiteral("Lettura di %1 non riuscita.").arg(shown));
        if (out.write(chunk) != n)
            return makeError(ErrorKind::Io,
                QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target)),
                out.errorString());
        at += n;
    }
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush())
        return makeError(
            ErrorKind::Io, QStringLiteral("Scrittura di %1 non riuscita.").arg(QDir::toNativeSeparators(target)));
    return {};
}

Result<void> SqliteWriteLock::replaceContentWith(const QString& source)
{
    const QString shown = QDir::toNativeSeparators(m_file);
    // In exclusive locking mode the end of this (empty) transaction keeps the lock, so nothing can slip
    // in between the lock held so far and the backup that follows.
    if (!execute(m_db, "PRAGMA locking_mode=EXCLUSIVE") || !execute(m_db, "COMMIT"))
        return makeError(
            ErrorKind::Database, QStringLiteral("Sostituzione di %1 non riuscita.").arg(shown), lastError(m_db));
    sqlite3* from = nullptr;
    const QByteArray path = QDir::toNativeSeparators(source).toUtf8();
    if (sqlite3_open_v2(path.constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString cause = lastError(from);
        sqlite3_close_v2(from);
        return makeError(ErrorKind::Io, QStringLiteral("Lettura della base ricostruita non riuscita."), cause);
    }
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", from, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        // -1 copies all the pages in one step. Success is SQLITE_DONE here and SQLITE_OK from
        // finish, so finish's code counts only after a complete step; an earlier error is kept.
        rc = sqlite3_backup_step(backup, -1);
        const int done = sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE)
            rc = done;
    }
    // Read before the close, since the message belongs to the connection.
    const QString cause = lastError(m_db);
    sqlite3_close_v2(from);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (rc != SQLITE_OK)
        return makeError(
            (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? ErrorKind::Busy : ErrorKind::Database,
            QStringLiteral("Sostituzione di %1 non riuscita: il file resta com'era.").arg(shown),
            cause);
    return {};
}
