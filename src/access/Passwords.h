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

// The stored form of a new password set at `now`; upass is empty when hashing failed.
Stamp make(const QString& typed, const QDateTime& now);
// Whether the typed password is the record's.
bool check(const Record& user, const QString& typed);
// The record holds a numeric digest or an Argon2id string of older costs.
bool needsUpgrade(const Record& user);
// Writes upass, udata and utime into the current row's buffer; false when hashing failed.
bool write(Cursor& users, const QString& typed, const QDateTime& now);
QString timeText(const QTime& t);
} // namespace Passwords
