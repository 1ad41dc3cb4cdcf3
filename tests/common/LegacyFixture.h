#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tables of an earlier station's site written by an independent writer (python3-dbf) from the
// schema: deleted records, memo fields, blank dates, accented names in Windows-1252.
namespace LegacyFixture {
// Runs the system's python3 (the one Debian's python3-dbf serves) with args; false with why.
bool python(const QStringList& args, QByteArray* out, QString* why);
// Writes USERS, gmemory, lmh, monthcrd, employee, MEMORY and a table of every field type (TIPI)
// into folder.
bool makeSite(const QString& folder, QString* why);
// Overwrites bytes of a file in place.
bool patch(const QString& path, qint64 at, const QByteArray& bytes);
// Where the records of a DBF file start, and how long each is.
bool layout(const QString& path, int* header, int* recordLength);
} // namespace LegacyFixture
