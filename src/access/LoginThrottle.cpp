/*
 * Counts wrong passwords per user code in the login_attempt table and derives from the count a
 * time until which that code must wait. recordFailure stores the new count and the end of the wait
 * in one write transaction, secondsToWait compares that end with the time its caller passes in,
 * and clear deletes the row. Codes are trimmed and upper-cased, so that different spellings of one
 * code share a row. A missing table means no failures to secondsToWait and clear, while
 * recordFailure creates it.
 */
#include "access/LoginThrottle.h"

#include "infobase/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Used both to write and to read the end of a wait; a change here would make stored times
// unreadable, and they would then count as no wait.
const QLatin1String kStamp("yyyy-MM-ddTHH:mm:ss");

QString key(const QString& code) { return code.trimmed().toUpper(); }

// A rebuilt or older base may not have the table yet: then nobody has failed so far.
Result<bool> tableExists(Database& db)
{
    auto n = db.isPostgres()
        ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema() AND table_name = ?"),
            { Schema::loginAttempts().name() })
        : db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
            { Schema::loginAttempts().name() });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

// The table made when missing and, on PostgreSQL, held against the other stations' counts.
Result<void> beginCount(Database& db)
{
    // On success the transaction stays open and the caller must commit it or roll it back; when a
    // later step here fails, it has already been rolled back.
    if (auto r = db.beginWrite(); !r)
        return r;
    if (auto r = db.ensureTable(Schema::loginAttempts()); !r) {
        db.rollbackWrite();
        return r;
    }
    if (db.isPostgres()) {
        // Not a statement PostgreSQL prepares: run as plain text, the name fixed here.
        QSqlQuery lock(db.sql());
        // The lock lasts until the transaction ends. Without it two stations could both read 4
        // failures and both write 5, losing one; plain reads are not held up.
        if (!lock.exec(QStringLiteral("LOCK TABLE login_attempt IN EXCLUSIVE MODE"))) {
            const QString cause = lock.lastError().text();
            db.rollbackWrite();
            return makeError(ErrorKind::Busy, QStringLiteral("Base di informazioni momentaneamente occupata."), cause);
        }
    }
    return {};
}

} // namespace

namespace LoginThrottle {

qint64 waitAfter(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    qint64 wait = kFirstWaitSeconds;
    // 5 failures give 30 seconds, 6 give 60 and 9 give 480; at 10 the doubling reaches 960, which
    // is cut to 900. Stopping at the limit also keeps a large count from overflowing.
    for (int i = kFreeAttempts; i < failures && wait < kLongestWaitSeconds; ++i)
        wait *= 2;
    return qMin(wait, kLongestWaitSeconds);
}

Result<qint64> secondsToWait(Database& db, const QString& code, const QDateTime& now)
{
    // Asked first: inside a PostgreSQL transaction a failed read would end it.
    auto exists = tableExists(db);
    if (!exists)
        return exists.error();
    if (!exists.value())
        return qint64(0);
    auto blocked
        = db.scalar(QStringLiteral("SELECT blocked FROM login_attempt WHERE uname = ? AND deleted = 0"), { key(code) });
    if (!blocked)
        return blocked.error();
    // A NULL or unreadable time becomes an invalid date, which means no wait.
    const QDateTime until = QDateTime::fromString(blocked.value().toString(), kStamp);
    if (!until.isValid() || until <= now)
        return qint64(0);
    return now.secsTo(until);
}

Result<void> recordFailure(Database& db, const QString& code, const QDateTime& now)
{
    if (auto r = beginCount(db); !r)
        return r;
    auto failures = db.scalar(
        QStringLiteral("SELECT failures FROM login_attempt WHERE uname = ? AND deleted = 0"), { key(code) });
    if (!failures) {
        db.rollbackWrite();
        return failures.error();
    }
    // No value means no row for this code yet: the count starts at 1 and the row is inserted
    // instead of updated.
    const bool known = failures.value().isValid() && !failures.value().isNull();
    const int count = int(failures.value().toLongLong()) + 1;
    // The wait follows from the count including this failure: the first four store NULL, the fifth
    // stores now plus 30 seconds.
    const qint64 wait = waitAfter(count);
    const QVariant until
        = wait > 0 ? QVariant(now.addSecs(wait).toString(kStamp)) : QVariant(QMetaType(QMetaType::QString));
    auto written = known
        ? db.exec(QStringLiteral("UPDATE login_attempt SET failures = ?, blocked = ?, "
                                 "rowversion = rowversion + 1 WHERE uname = ? AND deleted = 0"),
            { count, until, key(code) })
        : db.exec(QStringLiteral("INSERT INTO login_attempt (uname, failures, blocked) VALUES (?, ?, ?)"),
            { key(code), count, until });
    if (!written) {
        db.rollbackWrite();
        return written.error();
    }
    return db.commitWrite();
}

Result<void> clear(Database& db, const QString& code)
{
    auto exists = tableExists(db);
    if (!exists)
        return exists.error();
    if (!exists.value())
        return {};
    auto n = db.exec(QStringLiteral("DELETE FROM login_attempt WHERE uname = ?"), { key(code) });
    if (!n)
        return n.error();
    return {};
}

QString waitMessage(qint64 seconds)
{
    QString wait;
    if (seconds < 60) {
        wait = seconds == 1 ? QStringLiteral("1 secondo") : QStringLiteral("%1 secondi").arg(seconds);
    } else {
        // Rounded up, so that the message does not promise too short a wait: 60 seconds read as 1
        // minute, 61 as 2.
        const qint64 minutes = (seconds + 59) / 60;
        wait = minutes == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minuti").arg(minutes);
    }
    return QStringLiteral("Troppi tentativi errati per questo utente: riprovare fra %1.").arg(wait);
}

} // namespace LoginThrottle
