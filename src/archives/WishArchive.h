#pragma once

#include "common/Result.h"
#include "roster/MonthWishes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// What a worker wishes for a day (table wish): "Non disponibile" keeps him off it like an absence,
// "Preferisce Libero" and "Preferisce <turno>" the planner honours when it can.
struct Wish
{
    qint64 id = 0;
    qint64 codice = 0;
    QDate day;
    QString kind;
    QString note;
    bool hard() const;
};

namespace WishArchive {

// "Non disponibile", "Preferisce Libero", "Preferisce Mattino", "Preferisce Pomeriggio",
// "Preferisce Notte".
QStringList kinds();
// A kind as typed, in any case, or its number in kinds() from 1; empty when it names none.
QString kindOf(const QString& typed);

// Every wish of a worker (all of them for 0), by worker and day.
Result<QVector<Wish>> list(const Database& db, qint64 codice = 0);
// The days of a month each worker is not available, by worker code.
Result<QHash<qint64, QSet<int>>> unavailableDays(const Database& db, int year, int month);
// The wishes of a month, by worker code: what the planner weighs and the card check reports.
Result<QHash<qint64, MonthWishes>> monthWishes(const Database& db, int year, int month);
// Stores a new wish; one a day per worker ("Desiderio già presente ..." otherwise).
Result<qint64> add(Database& db, const Wish& wish);
// Deletes the wish of a worker for a day; NotFound when there is none.
Result<void> remove(Database& db, qint64 codice, const QDate& day);

} // namespace WishArchive
