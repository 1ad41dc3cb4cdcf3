#pragma once

#include "infobase/Record.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Cursor;

// A user record's password: the stored form, the day and the time it was set, always written
// together. New passwords are Argon2id strings; a record may still hold the older numeric digest,
// which is checked with SAC_CRYPTOR and that record's own day and time.
namespace Passwords {
struct Stamp
{
    QString upass;
    QDate udata;
    QString utime; // "HH:MM:SS"
};

// Whether the owner must choose a new password at the next login: the administrator set this
// one for him. The mark is a "!" before the stored form, so it travels with the record into every
// copy and rebuild.
enum class Change { NotAsked, AtNextLogin };

// The stored form of a new password set at `now`; upass is empty when hashing failed.
Stamp make(const QString& typed, const QDateTime& now, Change change = Change::NotAsked);
// Whether the typed password is the record's. An empty password is never anybody's, and a
// numeric digest of the empty key counts as no password at all.
bool check(const Record& user, const QString& typed);
// The record still holds the older numeric digest: its owner must choose a new password, since
// the digest cannot tell the real one from the many texts that collide with it.
bool isLegacy(const Record& user);
// The administrator set the password: the owner changes it before working.
bool mustChange(const Record& user);
// Whether some password can open the record (an Argon2id string, or a digest of a non-empty key).
bool hasPassword(const Record& user);
// What the user lists say of the record's password: "DA RINNOVARE" for the older digest, "NON
// IMPOSTATA" when no password opens it, "DA CAMBIARE" when set by the administrator, empty otherwise.
QString stateText(const Record& user);
// The record holds an Argon2id string of other costs than today's (re-hashed at the next login).
bool needsUpgrade(const Record& user);
// Writes upass, udata and utime into the current row's buffer; false when hashing failed.
bool write(Cursor& users, const QString& typed, const QDateTime& now, Change change = Change::NotAsked);
QString timeText(const QTime& t);
} // namespace Passwords
