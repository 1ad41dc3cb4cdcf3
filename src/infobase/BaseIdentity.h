#pragma once

#include "common/Result.h"

#include <QString>

class Database;

// The name by which a base tells itself apart from every other site's: made once, when the base is
// made or upgraded, and kept in its options (gmemory.baseid). Calendars exported by two sites meet
// in one phone; their events must never take each other's place.
namespace BaseIdentity {

// A new identifier: 32 lower-case hexadecimal digits.
QString make();
// Inside the caller's write: gives the options records that lack one an identifier.
Result<void> fillInsideWrite(Database& db);
// The base's identifier; a base whose options never had one (their record made by an older program
// after the upgrade) gets it now, in a write of its own.
Result<QString> of(Database& db);

} // namespace BaseIdentity
