#pragma once

#include "access/LoginResult.h"
#include "common/Result.h"
#include "infobase/Record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

class Cursor;
class Database;

// The external login's decision over the USERS rows (in table order, deleted rows left out).
struct LoginDecision
{
    // Throttled: too many wrong passwords for the code (or the count could not be read); the
    // password was not checked.
    enum class Outcome { EmptyPassword, UnknownUser, Inactive, Throttled, WrongPassword, Accepted };
    Outcome outcome = Outcome::UnknownUser;
    Record user; // the record found (all outcomes after the lookup)
    QString message; // the login form's message for a refusal; empty when accepted
    // Accepted by the older digest, which many texts match: proof of nothing but that the user may
    // ask the administrator for a new password. Every caller refuses the login.
    bool mustRenew = false;
    // Accepted with a password the administrator set: the owner chooses his own before working.
    bool mustChange = false;
};

namespace Authentication {
// Today within [vdal, val], both inclusive; an empty vdal sets no lower bound; an empty val is never valid.
bool isValidOn(const Record& user, const QDate& today);
// Checks a typed password against the record's stored password.
bool checkPassword(const Record& user, const QString& typed);
// First record whose code (trimmed, upper case) equals the typed one exactly; -1 when none.
int findUser(const QVector<Record>& users, const QString& code);
LoginDecision
decideExternal(const QVector<Record>& users, const QString& code, const QString& password, const QDate& today);
// The internal login (user management): no empty-password or validity check, no messages.
// Accepted or UnknownUser/WrongPassword.
LoginDecision decideInternal(const QVector<Record>& users, const QString& code, const QString& password);
// The two logins over the information base: the decisions above, with the failed attempts of
// the code counted there for every station (LoginThrottle: the count is taken before the password
// is checked, in the same write). A code that failed too often is refused for a while without its
// password being checked; a successful login clears its count. Every refusal after the lookup is
// logged with the code, the station and the reason, never the password.
LoginDecision loginExternal(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now);
LoginDecision loginInternal(Database& db,
    const QVector<Record>& users,
    const QString& code,
    const QString& password,
    const QDateTime& now);
// What both programs say to a user accepted by the older digest.
inline const QString kRenewByAdministrator = QStringLiteral("La Chiave di Accesso va rinnovata dall'amministratore.");
// What brivo-cli says to a user whose password the administrator set.
inline const QString kChangeWithPasswd
    = QStringLiteral("La Chiave di Accesso impostata dall'amministratore va cambiata: usare brivo-cli passwd");
// Logs a refused login: code, station, reason (never the password).
void logRefusal(const QString& code, const QString& reason);
// The login result of a decision: code as typed (upper case) after a lookup, the record's
// rights, role, sign and list text on acceptance, outcome "1" or "2" (blank when inactive).
LoginResult resultOf(const LoginDecision& decision, const QString& typedCode);
// After an accepted login: a record whose Argon2id hash has other costs than today's gets a new
// hash of the same password, with today's date and time. A record with the older digest is never
// re-hashed from the typed text (it may merely collide), nor one whose owner must change it. Changes nothing and
// reports the failure when the commit fails; the login stays accepted either way.
Result<void> upgradeStoredPassword(Cursor& users, qint64 id, const QString& typed, const QDateTime& now);
} // namespace Authentication
