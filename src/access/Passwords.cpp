/*
 * Turns typed passwords into the three fields kept in a user record and judges what such a record
 * holds. Reading starts with storedForm, which drops the change mark, and then splits on the kind
 * of text: an Argon2id string goes to PasswordHash, a run of digits to the SAC_CRYPTOR digest.
 * Writing goes through make, so that the hash, day and time belong to the same moment.
 */
#include "access/Passwords.h"

#include "access/PasswordHash.h"
#include "access/Sac.h"
#include "infobase/Cursor.h"

namespace Passwords {

QString timeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

namespace {

const QLatin1Char kChangeMark('!');

// The stored form without the change mark.
QString storedForm(const Record& user)
{
    const QString stored = user.trimmed(Field::upass);
    return stored.startsWith(kChangeMark) ? stored.mid(1) : stored;
}

bool isDigest(const QString& stored)
{
    if (stored.isEmpty())
        return false;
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
    // Compared as numbers, so the spelling of the stored digest does not matter: "+0123" equals
    // "123".
    return Sac::numericValue(digest) == Sac::numericValue(stored);
}

} // namespace

Stamp make(const QString& typed, const QDateTime& now, Change change)
{
    QString stored = PasswordHash::hash(typed);
    // The mark goes only on a real hash: a lone "!" would not be empty, and write would take a
    // failed hashing for a success.
    if (!stored.isEmpty() && change == Change::AtNextLogin)
        stored.prepend(kChangeMark);
    return Stamp { stored, now.date(), timeText(now.time()) };
}

bool check(const Record& user, const QString& typed)
{
    if (PasswordHash::key(typed).isEmpty())
        return false;
    const QString stored = storedForm(user);
    if (PasswordHash::isArgon2(stored))
        return PasswordHash::verify(stored, typed);
    // An older record: only digits are a digest; anything else can match no password.
    return isDigest(stored) && !digestMatches(user, stored, QString()) && digestMatches(user, stored, typed);
}

bool isLegacy(const Record& user) { return isDigest(storedForm(user)); }

bool mustChange(const Record& user)
{
    // A mark before a numeric digest does not count here: "!4711" is legacy, not waiting for a
    // change.
    return user.trimmed(Field::upass).startsWith(kChangeMark) && PasswordHash::isArgon2(storedForm(user));
}

bool hasPassword(const Record& user)
{
    const QString stored = storedForm(user);
    if (PasswordHash::isArgon2(stored))
        return true;
    return isDigest(stored) && !digestMatches(user, stored, QString());
}

QString stateText(const Record& user)
{
    // Asked first, because a digest of the empty key is also legacy and would otherwise read "DA
    // RINNOVARE".
    if (!hasPassword(user))
        return QStringLiteral("NON IMPOSTATA");
    if (isLegacy(user))
        return QStringLiteral("DA RINNOVARE");
    return mustChange(user) ? QStringLiteral("DA CAMBIARE") : QString();
}

bool needsUpgrade(const Record& user)
{
    const QString stored = storedForm(user);
    return PasswordHash::isArgon2(stored) && PasswordHash::needsRehash(stored);
}

bool write(Cursor& users, const QString& typed, const QDateTime& now, Change change)
{
    const Stamp s = make(typed, now, change);
    if (s.upass.isEmpty())
        return false;
    // Stops at the first field refused, which may leave the buffer half filled: the caller must
    // roll it back on false.
    return users.setValue(Field::upass, s.upass) && users.setValue(Field::udata, s.udata)
        && users.setValue(Field::utime, s.utime);
}

} // namespace Passwords
