#pragma once

#include "common/Result.h"
#include "roster/CardVersions.h"

#include <QDateTime>
#include <QString>

class Database;

// The printouts a close keeps with a month's version, made headless from the base as it stands
// inside the close's write: the worksheet of each organisation and the hours of every worker.
namespace ClosingPrints {

Result<CardVersions::Files> make(const Database& db, const Record& card, const QDateTime& printedAt);

// Closes the month with those printouts (CardVersions::close); the new version's number.
Result<int>
closeMonth(Database& db, int anno, int mese, const QString& user, const QString& station, const QDateTime& when);

} // namespace ClosingPrints
