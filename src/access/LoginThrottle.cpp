#include "access/LoginThrottle.h"

#include "common/Log.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

namespace {

QString key(const QString& code) { return code.trimmed().toUpper(); }

const QString kBusy = QStringLiteral("Base di informazioni momentaneamente occupata.");

// A rebuilt or older base may not have the table, or its hold column, yet: then nobody is held back
// so far, and the first failure makes what is missing.
Result<bool> tableExists(Database& db)
{
    auto n = db.isPostgres()
        ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?"),
            { Schema::loginAttempts().name(), Field::holdutc })
        : db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"),
            { Schema::loginAttempts().name(), Field::holdutc });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

// The number PostgreSQL's transaction lock of a code is taken under: the same on every station.
qint64 lockKey(const QString& code)
{
    const QByteArray digest
        = QCryptographicHash::hash(QByteArrayLiteral("brivo-login:") + key(code).toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

// The write that holds the code's count: on SQLite the file's write lock (BEGIN IMMEDIATE), on
// PostgreSQL a transaction lock keyed by the code, so other codes' logins do not wait.
Result<void> beginCount(Database& db, const QString& code)
{
    if (auto r = db.beginWrite(); !r)
        return r;
    if (db.isPostgres()) {
        QSqlQuery lock(db.sql());
        lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        lock.addBindValue(lockKey(code));
        if (!lock.exec()) {
            const QString cause = lock.lastError().text();
            db.rollbackWrite();
            return makeError(ErrorKind::Busy, kBusy, cause);
        }
        lock.finish();
    }
    return {};
}

struct Count
{
    bool tablePresent = false;
    bool known = false; // a row for the code is there
    int failures = 0;
    qint64 holdUtc = 0; // 0: no hold
};

Result<Count> readCount(Database& db, const QString& code)
{
    Count c;
    auto exists = tableExists(db);
    if (!exists)
        return exists.error();
    c.tablePresent = exists.value();
    if (!c.tablePresent)
        return c;
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = 0")
                  .arg(Field::failures, Field::holdutc, Table::login_attempt, Field::uname)
                  .arg(Field::deleted));
    q.addBindValue(key(code));
    if (!q.exec())
        return makeError(ErrorKind::Database, QStringLiteral("Lettura non riuscita."), q.lastError().text());
    if (q.next()) {
        c.known = true;
        c.failures = int(q.value(0).toLongLong());
        c.holdUtc = q.value(1).toLongLong();
    }
    q.finish();
    return c;
}

// Seconds left of a hold at `nowUtc`, never more than the longest wait (a hold set by a wrong
// clock, or written by hand, cannot lock a code out for longer).
qint64 left(const Count& c, qint64 nowUtc)
{
    if (c.holdUtc <= nowUtc)
        return 0;
    return qMin(c.holdUtc - nowUtc, LoginThrottle::kLongestWaitSeconds);
}

// One more failure at `nowUtc`, inside the caller's write.
Result<void> writeFailure(Database& db, const QString& code, Count c, qint64 nowUtc)
{
    if (!c.tablePresent) {
        if (auto r = db.ensureTable(Schema::loginAttempts()); !r)
            return r;
        // An older table keeps its rows: the count goes on from them.
        auto again = readCount(db, code);
        if (!again)
            return again.error();
        c = again.value();
    }
    const int count = c.failures + 1;
    const qint64 wait = LoginThrottle::waitAfter(count);
    const qint64 hold = wait > 0 ? nowUtc + wait : 0;
    auto written = c.known ? db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, "
                                                    "%6 = %6 + 1 WHERE %4 = ? AND %5 = 0")
                                         .arg(Table::login_attempt, Field::failures, Field::holdutc, Field::uname)
                                         .arg(Field::deleted)
                                         .arg(Field::rowversion),
                       { count, hold, key(code) })
                           : db.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                         .arg(Table::login_attempt, Field::uname, Field::failures, Field::holdutc),
                               { key(code), count, hold });
    if (!written)
        return written.error();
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

Attempt guardedCheck(Database& db, const QString& code, const QDateTime& now, const std::function<bool()>& check)
{
    Attempt a;
    const qint64 nowUtc = now.toSecsSinceEpoch();
    if (auto r = beginCount(db, code); !r) {
        a.cause = r.error().cause;
        return a;
    }
    auto count = readCount(db, code);
    if (!count) {
        db.rollbackWrite();
        a.cause = count.error().cause;
        return a;
    }
    if (const qint64 wait = left(count.value(), nowUtc); wait > 0) {
        // A hold further ahead than the longest wait is brought back to it, so that it ends.
        if (count.value().holdUtc - nowUtc > kLongestWaitSeconds) {
            if (db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                            .arg(Table::login_attempt, Field::holdutc, Field::uname),
                      { nowUtc + kLongestWaitSeconds, key(code) })
                    .ok())
                logIfFailed(db.commitWrite(), lcAccess());
        }
        db.rollbackWrite();
        a.outcome = Attempt::Outcome::Held;
        a.wait = wait;
        return a;
    }
    a.right = check();
    Result<void> written;
    if (!a.right)
        written = writeFailure(db, code, count.value(), nowUtc);
    else if (count.value().known)
        written = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Table::login_attempt, Field::uname),
                        { key(code) })
                      .ok()
            ? Result<void>()
            : Result<void>(makeError(ErrorKind::Database, kBusy));
    if (!written) {
        db.rollbackWrite();
        // A wrong password that could not be counted must not come back as a free guess; a right
        // one whose old count stays is still right.
        if (!a.right) {
            a.outcome = Attempt::Outcome::Busy;
            a.cause = written.error().cause;
        } else {
            a.outcome = Attempt::Outcome::Checked;
        }
        return a;
    }
    if (!a.right || count.value().known) {
        if (auto r = db.commitWrite(); !r && !a.right) {
            a.outcome = Attempt::Outcome::Busy;
            a.cause = r.error().cause;
            return a;
        }
    } else {
        db.rollbackWrite(); // nothing was written
    }
    a.outcome = Attempt::Outcome::Checked;
    return a;
}

Result<qint64> secondsToWait(Database& db, const QString& code, const QDateTime& now)
{
    auto count = readCount(db, code);
    if (!count)
        return count.error();
    return left(count.value(), now.toSecsSinceEpoch());
}

Result<void> recordFailure(Database& db, const QString& code, const QDateTime& now)
{
    if (auto r = beginCount(db, code); !r)
        return r;
    auto count = readCount(db, code);
    if (!count) {
        db.rollbackWrite();
        return count.error();
    }
    if (auto r = writeFailure(db, code, count.value(), now.toSecsSinceEpoch()); !r) {
        db.rollbackWrite();
        return r;
    }
    return db.commitWrite();
}

Result<void> clear(Database& db, const QString& code)
{
    auto count = readCount(db, code);
    if (!count)
        return count.error();
    if (!count.value().known)
        return {};
    auto n
        = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Table::login_attempt, Field::uname), { key(code) });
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
