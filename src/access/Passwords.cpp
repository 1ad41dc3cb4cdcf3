/*
 * Checks, describes and writes a user record's password, choosing the method by the form of the
 * stored text. The numeric digest is computed from the record's day and time as well, so changing
 * either of them alone would make its password fail. write hashes first and touches the row only
 * when that worked.
 */
#include "access/Passwords.h"

#include "access/PasswordHash.h"
#include "access/Sac.h"
#include "infobase/Cursor.h"

namespace Passwords {

QString timeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

Stamp make(const QString& typed, const QDateTime& now)
{
    return Stamp { PasswordHash::hash(typed), now.date(), timeText(now.time()) };
}

namespace {

bool isDigest(const QString& stored)
{
    if (stored.isEmpty())
        return false;
    // Sac::numericValue reads a text without leading digits as 0, so anything that is not numeric
    // must be turned away before the comparison.
    for (QChar c : stored) {
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    }
    return true;
}

bool digestMatches(const Record& user, const QString& stored, const QString& typed)
{
    const QString digest
        = SAC_CRYPTOR(PasswordHash::normalise(typed), user.date(Field::udata), user.text(Field::utime));
    // Compared as numbers, so leading zeros or a plus sign in the stored text make no difference.
    return Sac::numericValue(digest) == Sac::numericValue(stored);
}

} // namespace

bool check(const Record& user, const QString& typed)
{
    if (PasswordHash::key(typed).isEmpty())
        return false;
    const QString stored = user.trimmed(Field::upass);
    if (PasswordHash::isArgon2(stored))
        return PasswordHash::verify(stored, typed);
    // An older record: only digits are a digest; anything else can match no password.
    return isDigest(stored) && !digestMatches(user, stored, QString()) && digestMatches(user, stored, typed);
}

bool isLegacy(const Record& user) { return isDigest(user.trimmed(Field::upass)); }

bool hasPassword(const Record& user)
{
    const QString stored = user.trimmed(Field::upass);
    if (PasswordHash::isArgon2(stored))
        return true;
    return isDigest(stored) && !digestMatches(user, stored, QString());
}

QString stateText(const Record& user)
{
    // This test comes first because a digest of the empty key also passes isLegacy and would
    // otherwise be listed as DA RINNOVARE.
    if (!hasPassword(user))
        return QStringLiteral("NON IMPOSTATA");
    return isLegacy(user) ? QStringLiteral("DA RINNOVARE") : QString();
}

bool needsUpgrade(const Record& user)
{
    // needsRehash is also true for a numeric digest, so the form is tested first.
    const QString stored = user.trimmed(Field::upass);
    return PasswordHash::isArgon2(stored) && PasswordHash::needsRehash(stored);
}

bool write(Cursor& users, const QString& typed, const QDateTime& now)
{
    const Stamp s = make(typed, now);
    if (s.upass.isEmpty())
        return false;
    // A refused field stops the chain with earlier fields perhaps already set, so the caller must
    // roll the edit back on false.
    return users.setValue(Field::upass, s.upass) && users.setValue(Field::udata, s.udata)
        && users.setValue(Field::utime, s.utime);
}

} // namespace Passwords
