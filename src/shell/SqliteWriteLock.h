#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

// SQLite's own write lock on a file, held for as long as the object lives, so that no station can
// commit to the file while a repair reads it and rebuilds it; readers go on meanwhile. The rebuilt
// content then replaces the file's content in place (SQLite's backup, under the same lock): every
// station that has the file open reads the new content at its next statement, and none is left
// writing to a file kept aside. Released, with nothing written, when the object goes.
class SqliteWriteLock
{
public:
    ~SqliteWriteLock();
    SqliteWriteLock(const SqliteWriteLock&) = delete;
    SqliteWriteLock& operator=(const SqliteWriteLock&) = delete;

    // Waits up to `timeoutMs` for stations that are committing. Fails with Busy when they do not end,
    // with Invalid when the file is so damaged that SQLite cannot lock it (then no station can write
    // to it either).
    static Result<std::unique_ptr<SqliteWriteLock>> take(const QString& file, int timeoutMs = 20000);

    // Stations with a live session in the file's register (station_session), read under the lock;
    // empty when the register cannot be read. Each entry: "stazione N (host, utente U)".
    QStringList liveStations(const QString& since, qint64 ownId) const;

    // Copies the file, byte for byte, to `target` through the locked connection. The file must not be
    // opened any other way while the lock is held: closing another handle on it would drop the
    // process's locks on the file (POSIX locks belong to the process, not the handle).
    Result<void> copyTo(const QString& target) const;

    // Writes the whole content of `source` into the file and releases the lock.
    Result<void> replaceContentWith(const QString& source);

private:
    SqliteWriteLock() = default;
    QString m_file;
    sqlite3* m_db = nullptr;
};
