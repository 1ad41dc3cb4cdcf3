#pragma once

#include <QString>

// Stored passwords: Argon2id strings (libsodium). A password is first normalised the way the
// password boxes do it: at most 20 characters, upper case.
namespace PasswordHash {
QString normalise(const QString& typed);
// An Argon2id string for the normalised password; empty when the library fails.
QString hash(const QString& typed);
bool verify(const QString& stored, const QString& typed);
bool isArgon2(const QString& stored); // false for a legacy numeric digest
} // namespace PasswordHash
