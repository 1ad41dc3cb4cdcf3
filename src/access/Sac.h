#pragma once

#include <QDate>
#include <QString>

// The numeric password digest of the older records: a key, the day and month of a date and a
// time of day "HH:MM:SS" give a decimal number below 100000. Kept only to recognise passwords
// set before Argon2id was used; a record accepted by it must get a new password at once.
QString SAC_CRYPTOR(const QString& key, const QDate& date, const QString& time);

namespace Sac {
// The numeric value of a text the way the digest reads its parts and stored digests: leading
// blanks skipped, an optional sign, then digits; 0 when there are none.
qint64 numericValue(const QString& text);
} // namespace Sac
