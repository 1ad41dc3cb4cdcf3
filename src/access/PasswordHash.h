#pragma once

#include <QString>

#include <cstddef>

// Stored passwords: Argon2id strings (libsodium). A password is first normalised the way the
// password boxes do it: at most 20 characters, upper case; surrounding blanks never count.
namespace PasswordHash {
// OWASP's 19 MiB, 2 passes, 1 lane (libsodium always uses one lane), so a headless command stays
// well within 50 MiB. One hash or check: about 30 ms (bench/bench_access.cpp).
inline constexpr unsigned long long kOpsLimit = 2;
inline constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;

QString normalise(const QString& typed);
// What is hashed: the normalised password without surrounding blanks.
QString key(const QString& typed);
// An Argon2id string for the normalised password; empty when the library fails.
QString hash(const QString& typed);
bool verify(const QString& stored, const QString& typed);
bool isArgon2(const QString& stored); // false for a legacy numeric digest
// An Argon2id string made with other costs than today's.
bool needsRehash(const QString& stored);
} // namespace PasswordHash
