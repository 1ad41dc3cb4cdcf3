/*
 * Hashes and checks passwords with libsodium. hash and verify both reduce the typed text with key,
 * so a change to that rule would make existing passwords fail. When the library cannot start, hash
 * returns an empty text and verify refuses.
 */
#include "access/PasswordHash.h"

#include <sodium.h>

namespace {
bool ready()
{
    // The static runs sodium_init once, even with several threads; it returns 1 when already
    // initialised, hence the test for >= 0.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The secret's bytes are wiped as soon as libsodium has used them.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& text)
        : m_bytes(text.toUtf8())
    {
    }
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<std::size_t>(m_bytes.size())); }
    // A copy could leave the secret in memory after the other object has wiped its own bytes.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
} // namespace

namespace PasswordHash {

QString normalise(const QString& typed) { return typed.left(20).toUpper(); }

// The cut comes before the trim, so leading blanks use up places: two blanks and 20 letters keep
// 18 letters.
QString key(const QString& typed) { return normalise(typed).trimmed(); }

QString hash(const QString& typed)
{
    if (!ready())
        return {};
    const SecretBytes pw(key(typed));
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.data(), pw.size(), kOpsLimit, kMemLimit) != 0)
        return {};
    // The string is zero-terminated ASCII and contains its salt and costs, so verify needs nothing
    // else stored.
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed)
{
    if (!ready() || !isArgon2(stored))
        return false;
    const QByteArray s = stored.trimmed().toLatin1();
    const SecretBytes pw(key(typed));
    return crypto_pwhash_str_verify(s.constData(), pw.data(), pw.size()) == 0;
}

bool isArgon2(const QString& stored) { return stored.trimmed().startsWith(QLatin1String("$argon2id$")); }

bool needsRehash(const QString& stored)
{
    if (!ready() || !isArgon2(stored))
        return true;
    const QByteArray s = stored.trimmed().toLatin1();
    return crypto_pwhash_str_needs_rehash(s.constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace PasswordHash
