/*
 * Keeps and reads the station_session table, where a row counts as live while its heartbeat is
 * recent enough. A session registers first, and the id it gets back is what its later heartbeats,
 * its removal and the exclusion of its own row go by. Both readers of other sessions share one
 * query: one runs it on the open Database, the other on a short-lived read-only connection to a
 * file.
 */
#include "shell/StationSessions.h"

#include "common/Clock.h"
#include "infobase/Database.h"

#include <QSysInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {
// Fixed width with the largest unit first, so text order is time order and SQL can compare stamps
// as strings: T09:59:50 sorts before T10:00:00 on the same day.
const QLatin1String kFormat("yyyy-MM-ddTHH:mm:ss");

QString stamp(const QDateTime& t) { return t.toString(kFormat); }

// `ok` tells a failed query from one that found nobody, as both return an empty list.
QVector<StationSessions::Entry> readLive(const QSqlDatabase& db, qint64 ownId, bool* ok)
{
    QVector<StationSessions::Entry> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, station, host, username, heartbeat FROM station_session "
                             "WHERE heartbeat >= ? AND id <> ? ORDER BY id"));
    // With kLiveSeconds at 120, a read at 10:05:00 looks for heartbeats from 10:03:00 on; one of
    // 10:02:59 is left out.
    q.addBindValue(stamp(Clock::now().addSecs(-StationSessions::kLiveSeconds)));
    q.addBindValue(ownId);
    *ok = q.exec();
    while (*ok && q.next())
        out.push_back({ q.value(0).toLongLong(),
            q.value(1).toString(),
            q.value(2).toString(),
            q.value(3).toString(),
            QDateTime::fromString(q.value(4).toString(), kFormat) });
    q.finish();
    return out;
}
} // namespace

namespace StationSessions {

Result<qint64> registerSession(Database& db, const QString& station, const QString& username)
{
    const QString now = stamp(Clock::now());
    // RETURNING hands back the new id from the insert itself, with no second query.
    auto id = db.scalar(QStringLiteral("INSERT INTO station_session (station, host, username, started, heartbeat) "
                                       "VALUES (?, ?, ?, ?, ?) RETURNING id"),
        { station, QSysInfo::machineHostName(), username, now, now });
    if (!id)
        return id.error();
    return id.value().toLongLong();
}

Result<void> heartbeat(Database& db, qint64 id)
{
    auto n
        = db.exec(QStringLiteral("UPDATE station_session SET heartbeat = ? WHERE id = ?"), { stamp(Clock::now()), id });
    if (!n)
        return n.error();
    return {};
}

Result<void> unregisterSession(Database& db, qint64 id)
{
    auto n = db.exec(QStringLiteral("DELETE FROM station_session WHERE id = ?"), { id });
    if (!n)
        return n.error();
    return {};
}

Result<QVector<Entry>> liveOthers(const Database& db, qint64 ownId)
{
    bool ok = false;
    auto entries = readLive(db.sql(), ownId, &ok);
    if (!ok)
        return makeError(ErrorKind::Database, QStringLiteral("Lettura delle sessioni attive non riuscita."));
    return entries;
}

QVector<Entry> liveOthersInFile(const QString& file)
{
    // Qt keeps connections by name for the whole process, and adding a name already in use
    // replaces the older connection; a fresh UUID avoids that.
    const QString name = QStringLiteral("brivo-sessions-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVector<Entry> out;
    {
        // The inner block makes `db` go out of scope before removeDatabase, which expects no
        // QSqlDatabase or query to be still using the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            bool ok = false;
            out = readLive(db, 0, &ok);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QString describe(const QVector<Entry>& entries)
{
    QStringList parts;
    for (const Entry& e : entries) {
        const QString station = QStringLiteral("stazione %1 (%2, utente %3)").arg(e.station, e.host, e.username);
        if (!parts.contains(station)) // two programs of one station
            parts << station;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace StationSessions
