#pragma once

#include "common/Result.h"
#include "roster/Planner.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVector>

class Database;

// The slots of a month's card the user keeps from the planner (table card_lock, by year and month,
// so a lock outlives a card made again). Each lock and unlock leaves its history row.
namespace CardLocks {

// Who a history row names, and when.
struct Author
{
    QString user;
    QString station;
    QDateTime when;
};

// The locked slots of that month.
Result<QSet<Planner::Cell>> read(const Database& db, int year, int month);

// Locks or unlocks one slot in a write of its own, with its history row ("Blocco", "Sblocco") naming
// the slot's text; locking a locked slot, or unlocking a free one, changes nothing and writes none.
Result<void> set(Database& db,
    int year,
    int month,
    const Planner::Cell& cell,
    bool locked,
    const QString& text,
    const Author& author);

// Locks those slots of that month, those not locked already, with their history rows; call inside
// the card's own write. `texts` gives each slot's text for the history.
Result<void> addInsideWrite(Database& db,
    int year,
    int month,
    const QVector<Planner::Cell>& cells,
    const std::function<QString(const Planner::Cell&)>& texts,
    const Author& author);

// The locks a copy of the card of fromYear/fromMonth onto toYear/toMonth carries: each day's slot
// is locked where the source day it takes its duties from was.
QVector<Planner::Cell> copied(const QSet<Planner::Cell>& source, int fromYear, int fromMonth, int toYear, int toMonth);

} // namespace CardLocks
