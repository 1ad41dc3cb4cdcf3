/*
 * Keeps the locked slots of a month as rows of card_lock, and writes a history row beside each
 * lock added or removed. set() changes a single slot in a transaction that it opens and ends
 * itself, while addInsideWrite() works inside one the caller has open and leaves commit and
 * rollback to it. copied() only computes cells, in the form addInsideWrite() takes.
 */
#include "roster/CardLocks.h"

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "roster/CardCopy.h"
#include "roster/CardHistory.h"
#include "roster/CardVersions.h"

#include <QDate>

#include <algorithm>

namespace CardLocks {

namespace {

bool sameCell(const Record& r, int year, int month, const Planner::Cell& cell)
{
    return r.integer(Field::anno) == year && r.integer(Field::mese) == month && r.integer(Field::giorno) == cell.day
        && r.integer(Field::colonna) == cell.column && r.trimmed(Field::orga) == QString(QLatin1Char(cell.page));
}

Result<void> insert(Database& db, int year, int month, const Planner::Cell& cell)
{
    Record lock(&Schema::cardLocks());
    lock.setValue(Field::anno, year);
    lock.setValue(Field::mese, month);
    lock.setValue(Field::orga, QString(QLatin1Char(cell.page)));
    lock.setValue(Field::giorno, cell.day);
    lock.setValue(Field::colonna, cell.column);
    if (auto i = db.insertRow(lock); !i)
        return i.error();
    return {};
}

CardHistory::Change historyRow(const Planner::Cell& cell, bool locked, const QString& text)
{
    const QString t = text.trimmed();
    return { locked ? CardHistory::kLocked : CardHistory::kUnlocked,
        QChar::fromLatin1(cell.page),
        cell.day,
        cell.column,
        t,
        t };
}

} // namespace

Result<QSet<Planner::Cell>> read(const Database& db, int year, int month)
{
    QSet<Planner::Cell> out;
    auto locks = db.selectAll(Table::card_lock);
    if (!locks)
        return locks.error();
    // Goes through the rows of all months and picks the wanted one in memory; the set folds
    // duplicate rows of one slot into a single cell.
    for (const Record& r : std::as_const(locks.value())) {
        if (r.integer(Field::anno) == year && r.integer(Field::mese) == month) {
            const QString org = r.trimmed(Field::orga);
            out.insert({ int(r.integer(Field::giorno)),
                org == QLatin1String("B") ? 'B' : 'A',
                int(r.integer(Field::colonna)) });
        }
    }
    return out;
}

Result<void> set(Database& db,
    int year,
    int month,
    const Planner::Cell& cell,
    bool locked,
    const QString& text,
    const Author& author)
{
    // The card table first, as the close takes it: a lock of a closed month's cell is refused.
    if (auto r = db.beginWrite({ Table::monthcrd, Table::card_lock, Table::card_history }); !r)
        return r;
    // Ends the open write before handing the error on, so each failing step between beginWrite and
    // the commit must return through it.
    const auto fail = [&](const Error& e) -> Result<void> {
        db.rollbackWrite();
        return e;
    };
    if (auto r = CardVersions::refuseClosed(db, year, month); !r)
        return fail(r.error());
    auto rows = db.selectAll(Table::card_lock);
    if (!rows)
        return fail(rows.error());
    bool found = false, changed = false;
    // The loop runs on after a match, so if the slot has several lock rows an unlock removes them
    // all, and still writes one history row.
    for (const Record& r : std::as_const(rows.value())) {
        if (!sameCell(r, year, month, cell))
            continue;
        found = true;
        if (!locked) {
            if (auto d = db.markDeletedRow(Schema::cardLocks(), r.id(), r.rowVersion()); !d)
                return fail(d.error());
            changed = true;
        }
    }
    if (locked && !found) {
        if (auto i = insert(db, year, month, cell); !i)
            return fail(i.error());
        changed = true;
    }
    if (changed) {
        if (auto h = CardHistory::write(
                db, year, month, { historyRow(cell, locked, text) }, author.user, author.station, author.when);
            !h)
            return fail(h.error());
    }
    return db.commitWrite();
}

Result<void> addInsideWrite(Database& db,
    int year,
    int month,
    const QVector<Planner::Cell>& cells,
    const std::function<QString(const Planner::Cell&)>& texts,
    const Author& author)
{
    if (cells.isEmpty())
        return {};
    auto already = read(db, year, month);
    if (!already)
        return already.error();
    QVector<CardHistory::Change> history;
    for (const Planner::Cell& c : cells) {
        if (already.value().contains(c))
            continue;
        // An error leaves the locks inserted so far in the caller's write, which has to be rolled
        // back.
        if (auto i = insert(db, year, month, c); !i)
            return i;
        // Noting the new lock keeps a cell listed twice from being inserted twice.
        already.value().insert(c);
        history.push_back(historyRow(c, true, texts(c)));
    }
    return CardHistory::write(db, year, month, history, author.user, author.station, author.when);
}

QVector<Planner::Cell> copied(const QSet<Planner::Cell>& source, int fromYear, int fromMonth, int toYear, int toMonth)
{
    QVector<Planner::Cell> out;
    const QDate first(toYear, toMonth, 1);
    if (!first.isValid())
        return out;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        // One source day can serve two target days: from January to February 2024, days 1 and 8
        // both take day 4, so a lock on the 4th becomes two.
        const int from = CardCopy::sourceDay(fromYear, fromMonth, toYear, toMonth, day);
        for (char page : { 'A', 'B' }) {
            for (int column : Planner::kColumns) {
                // sourceDay gives 0 when the source month is not a valid one, and no lock is
                // carried then.
                if (from > 0 && source.contains({ from, page, column }))
                    out.push_back({ day, page, column });
            }
        }
    }
    return out;
}

} // namespace CardLocks
