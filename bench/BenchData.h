#pragma once

#include "common/Result.h"
#include "common/DayArray.h"

#include <QString>
#include <QVector>

// The data set every benchmark works on: 200 workers with weekly patterns, 300 holidays and a card
// for every month of 30 years, made through the program's own set-up, registry and card code.
namespace BenchData {

constexpr int kWorkers = 200;
constexpr int kFirstYear = 1995;
constexpr int kYears = 30;
constexpr int kHolidays = 300;
// The administrator's password of every bench base.
inline const QString kPassword = QStringLiteral("BENCH");
inline const QString kUser = QStringLiteral("AMMINISTRATORE");

// A program folder whose station names a new information base at `ibpath` (empty: SQLite in the
// folder; or a postgresql:// URI of an empty database), filled with the workers, the holidays and
// `cards` cards, newest month last (December 2024 back to January 1995 for 360).
Result<void> build(const QString& home, const QString& ibpath, int cards, int workers = kWorkers);

// Adds `rows` rows of card history, spread over the months of the set's years but the last (whose
// months keep only the history of their own cards), straight through SQL:
// the way a base grows to hundreds of megabytes over the years, made in seconds.
Result<void> addHistory(const QString& home, const QString& ibpath, qint64 rows);

// The information base's file of a SQLite bench folder.
QString sqliteFile(const QString& home);

// Environment variables that the driver sets to the folders it built for the run.
inline constexpr const char* kHomeVariable = "BRIVO_BENCH_HOME"; // 360 cards, SQLite
inline constexpr const char* kSmallHomeVariable = "BRIVO_BENCH_SMALL_HOME"; // 12 cards, SQLite
inline constexpr const char* kLargeHomeVariable = "BRIVO_BENCH_LARGE_HOME"; // 1,200 cards, SQLite
inline constexpr const char* kPgHomeVariable = "BRIVO_BENCH_PG_HOME"; // 360 cards, PostgreSQL
inline constexpr const char* kPasswordFileVariable = "BRIVO_BENCH_PASSWORD_FILE";

// The folder the driver named in `variable` (empty when it named "-", none); without the driver, one built now for this
// process (SQLite, or the PostgreSQL server of BRIVO_TEST_PGURI for kPgHomeVariable; empty when there is none).
QString home(const char* variable);
// A file holding kPassword on its first line (the driver's, or one made now).
QString passwordFile();

// A new empty PostgreSQL database on the server of `adminUri`, as a URI; empty on failure.
QString createPgDatabase(const QString& adminUri, QString* name);
void dropPgDatabase(const QString& adminUri, const QString& name);

} // namespace BenchData
