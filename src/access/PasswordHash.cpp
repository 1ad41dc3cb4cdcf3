#include "access/PasswordHash.h"

#include <sodium.h>

namespace {
bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

namespace PasswordHash {

QString normalise(const QString& typed)
{
    return typed.left(20).toUpper();
}

QString hash(const QString& typed)
{
    if (!ready())
        return {};
    const QByteArray pw = normalise(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed)
{
    if (!ready() || !isArgon2(stored))
        return false;
    const QByteArray s = stored.trimmed().toLatin1();
    const QByteArray pw = normalise(typed).toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

bool isArgon2(const QString& stored)
{
    return stored.trimmed().startsWith(QLatin1String("$argon2id$"));
}

} // namespace PasswordHash
