#pragma once

#include "common/Result.h"
#include "roster/Planner.h"

#include <QHash>
#include <QString>

#include <array>

class Database;
class Record;
class Workcard;

// The planner's input read from a base for the card on display, and a plan stored back.
namespace PlanSource {

// Per organisation (0 A, 1 B), the loads of the year so far by worker, keyed by nameKey(name):
// names match trimmed and case-blind.
using LedgerBefore = std::array<QHash<QString, std::array<int, Planner::Loads>>, 2>;
inline QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

// The card on display (after ShowMonth) with the staff, limits, wishes, locks, the ledger of the
// year up to the month before (YearLedger::before) and the planner's options of a gmemory record.
Result<Planner::Input>
read(const Database& db, const Workcard& card, const Record& gmemory, const LedgerBefore& ledger);

// The cells the user keeps: those locked, and those whose text is not what the generation gives.
Result<QSet<Planner::Cell>> lockedCells(const Database& db, int year, int month);

// The plan into the card, as one modification with its history rows: begins, sets, confirms.
Result<void> apply(Workcard& card, const Planner::Result& plan);

} // namespace PlanSource
