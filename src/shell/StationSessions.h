#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class Database;

// The register of live sessions on an information base (table station_session): each working
// session keeps one row and refreshes its heartbeat; a row whose heartbeat is older than
// kLiveSeconds belongs to a station that stopped without ending its session.
namespace StationSessions {
inline constexpr int kHeartbeatSeconds = 30;
inline constexpr int kLiveSeconds = 120;

struct Entry
{
    qint64 id = 0;
    QString station;
    QString host;
    QString username;
    QDateTime heartbeat;
};

// Adds this session's row; returns its id.
Result<qint64> registerSession(Database& db, const QString& station, const QString& username);
Result<void> heartbeat(Database& db, qint64 id);
Result<void> unregisterSession(Database& db, qint64 id);
// Live sessions other than `ownId` (0: none is ours).
Result<QVector<Entry>> liveOthers(const Database& db, qint64 ownId = 0);
// The same read straight from a SQLite file, for a base that may not open normally; empty when unreadable.
QVector<Entry> liveOthersInFile(const QString& file);
QString describe(const QVector<Entry>& entries);
} // namespace StationSessions
