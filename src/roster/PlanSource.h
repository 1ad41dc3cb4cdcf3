#pragma once

#include "common/Result.h"
#include "roster/Planner.h"

class Database;
class Record;
class Workcard;

// The planner's input read from a base for the card on display, and a plan stored back.
namespace PlanSource {

// The card on display (after ShowMonth) with the staff, limits, wishes, locks, the ledger of the
// year up to the month before and the planner's options of a gmemory record.
Result<Planner::Input> read(const Database& db, const Workcard& card, const Record& gmemory);

// The cells the user keeps: those locked, and those whose text is not what the generation gives.
Result<QSet<Planner::Cell>> lockedCells(const Database& db, int year, int month);

// The plan into the card, as one modification with its history rows: begins, sets, confirms.
Result<void> apply(Workcard& card, const Planner::Result& plan);

} // namespace PlanSource
