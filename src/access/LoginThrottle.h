#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QString>

#include <functional>

class Database;

// Failed logins per user code, in the information base so that every station sees them. From the
// fifth wrong password on, that code waits before its password is checked again: 30 seconds, then
// twice as long after each further failure, at most 15 minutes. A successful login clears the count.
//
// The count is read, the password checked and the count written inside one write that excludes
// every other login of the same code (SQLite: the file's write lock; PostgreSQL: a lock of the
// transaction keyed by the code), so logins started together check at most five passwords. A
// right password with no count to clear commits nothing: a reading command writes nothing.
// The hold is kept as UTC seconds since the epoch, so a station's time zone never moves it.
namespace LoginThrottle {
inline constexpr int kFreeAttempts = 5;
inline constexpr qint64 kFirstWaitSeconds = 30;
inline constexpr qint64 kLongestWaitSeconds = 15 * 60;

// The wait after `failures` wrong passwords in a row; 0 while they are fewer than five.
qint64 waitAfter(int failures);

struct Attempt
{
    enum class Outcome {
        Checked, // the password was checked; `right` says how it went
        Held, // too many failures: the password was not checked; `wait` seconds are left
        Busy // the count could not be read or written: the password was not checked
    };
    Outcome outcome = Outcome::Busy;
    bool right = false;
    qint64 wait = 0;
    QString cause; // Busy: what the base said
};
// Runs `check` (the password check) under the code's count at `now`, as described above.
Attempt guardedCheck(Database& db, const QString& code, const QDateTime& now, const std::function<bool()>& check);

// Seconds the code must still wait at `now`; 0 when its password may be checked. A hold stored
// further ahead than the longest wait counts as the longest wait.
Result<qint64> secondsToWait(Database& db, const QString& code, const QDateTime& now);
// Counts one more wrong password for the code at `now`, in a short write of its own.
Result<void> recordFailure(Database& db, const QString& code, const QDateTime& now);
// Forgets the code's failures (an administrator restored); writes only when there is a count.
Result<void> clear(Database& db, const QString& code);
// "Troppi tentativi errati ...: riprovare fra 30 secondi."
QString waitMessage(qint64 seconds);
} // namespace LoginThrottle
