#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QString>

class Database;

// Failed logins per user code, in the information base so that every station sees them. From the
// fifth wrong password on, that code waits before its password is checked again: 30 seconds, then
// twice as long after each further failure, at most 15 minutes. A successful login clears the count.
namespace LoginThrottle {
inline constexpr int kFreeAttempts = 5;
inline constexpr qint64 kFirstWaitSeconds = 30;
inline constexpr qint64 kLongestWaitSeconds = 15 * 60;

// The wait after `failures` wrong passwords in a row; 0 while they are fewer than five.
qint64 waitAfter(int failures);
// Seconds the code must still wait at `now`; 0 when its password may be checked.
Result<qint64> secondsToWait(Database& db, const QString& code, const QDateTime& now);
// Counts one more wrong password for the code at `now`, in a short write of its own.
Result<void> recordFailure(Database& db, const QString& code, const QDateTime& now);
// Forgets the code's failures (a successful login, an administrator restored).
Result<void> clear(Database& db, const QString& code);
// "Troppi tentativi errati ...: riprovare fra 30 secondi."
QString waitMessage(qint64 seconds);
} // namespace LoginThrottle
