/*
 * Stores the wishes of workers for single days and reads them back by worker or by month. Both
 * month queries filter the sorted result of list, which reads the whole table. add and remove open
 * a write on the table, look at the stored wishes inside it, and then either commit or roll back.
 * kindOf brings a typed kind to the spelling of kinds(), which is the one stored and the one
 * hard() compares with.
 */
#include "archives/WishArchive.h"

#include "common/Dates.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"

#include <algorithm>

// An exact comparison, case included. It depends on "Non disponibile" staying first in kinds().
bool Wish::hard() const { return kind == WishArchive::kinds().first(); }

namespace WishArchive {

// The order matters: kindOf takes a typed number as a position here, and hard() takes the first
// entry.
QStringList kinds()
{
    return { QStringLiteral("Non disponibile"),
        QStringLiteral("Preferisce Libero"),
        QStringLiteral("Preferisce Mattino"),
        QStringLiteral("Preferisce Pomeriggio"),
        QStringLiteral("Preferisce Notte") };
}

QString kindOf(const QString& typed)
{
    const QString wanted = typed.simplified();
    const QStringList all = kinds();
    bool isNumber = false;
    const int n = wanted.toInt(&isNumber);
    // A number is settled here and not compared as text: "3" gives "Preferisce Mattino", while "0"
    // and "6" give an empty string.
    if (isNumber)
        return n >= 1 && n <= all.size() ? all.at(n - 1) : QString();
    for (const QString& k : all) {
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return k;
    }
    return {};
}

Result<QVector<Wish>> list(const Database& db, qint64 codice)
{
    auto rows = db.selectAll(Table::wish);
    if (!rows)
        return rows.error();
    QVector<Wish> out;
    for (const Record& r : std::as_const(rows.value())) {
        if (codice > 0 && r.integer(Field::codice) != codice)
            continue;
        out.push_back({ r.id(),
            r.integer(Field::codice),
            r.date(Field::data),
            r.trimmed(Field::tipo),
            r.trimmed(Field::annota) });
    }
    // Sorted by worker, then by day, so monthWishes passes the days of a worker on in ascending
    // order.
    std::sort(out.begin(), out.end(), [](const Wish& a, const Wish& b) {
        return a.codice != b.codice ? a.codice < b.codice : a.day < b.day;
    });
    return out;
}

Result<QHash<qint64, QSet<int>>> unavailableDays(const Database& db, int year, int month)
{
    auto all = list(db);
    if (!all)
        return all.error();
    QHash<qint64, QSet<int>> out;
    // Only the hard wishes count here; the preferences are left to monthWishes.
    for (const Wish& w : std::as_const(all.value())) {
        if (w.hard() && w.day.year() == year && w.day.month() == month)
            out[w.codice].insert(w.day.day());
    }
    return out;
}

Result<QHash<qint64, MonthWishes>> monthWishes(const Database& db, int year, int month)
{
    auto all = list(db);
    if (!all)
        return all.error();
    QHash<qint64, MonthWishes> out;
    for (const Wish& w : std::as_const(all.value())) {
        if (w.day.year() == year && w.day.month() == month)
            out[w.codice].take(w.day.day(), w.kind, w.note);
    }
    return out;
}

Result<qint64> add(Database& db, const Wish& wish)
{
    // Both refusals come before beginWrite, so incomplete input opens no write and needs no
    // rollback.
    if (wish.codice <= 0 || !wish.day.isValid())
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    const QString kind = kindOf(wish.kind);
    if (kind.isEmpty())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Tipo di desiderio non valido: indicare uno di questi (o il suo numero da 1 a %1): %2.")
                .arg(kinds().size())
                .arg(kinds().join(QStringLiteral(", "))));
    if (auto r = db.beginWrite({ Table::wish }); !r)
        return r.error();
    // Read after beginWrite, so that the test for a second wish on the same day and the insertion
    // belong to one write. From here on, each refusal before the commit has to roll back.
    auto stored = list(db, wish.codice);
    if (!stored) {
        db.rollbackWrite();
        return stored.error();
    }
    // The kind plays no part: a second wish for the same day is refused even when it asks for
    // something else.
    for (const Wish& w : std::as_const(stored.value())) {
        if (w.day == wish.day) {
            db.rollbackWrite();
            return makeError(ErrorKind::DuplicateKey,
                QStringLiteral("Desiderio già presente per il turnista %1 il %2.")
                    .arg(wish.codice)
                    .arg(shownDate(wish.day)));
        }
    }
    Record r(&Schema::wishes());
    r.setValue(Field::codice, wish.codice);
    r.setValue(Field::data, wish.day);
    // Stores the spelling from kinds(), not the typed text, so that a wish typed as "1" or in
    // capitals is still recognised by hard().
    r.setValue(Field::tipo, kind);
    r.setValue(Field::annota, wish.note.trimmed());
    auto id = db.insertRow(r);
    if (!id) {
        db.rollbackWrite();
        return id.error();
    }
    if (auto c = db.commitWrite(); !c)
        return c.error();
    return id.value();
}

Result<void> remove(Database& db, qint64 codice, const QDate& day)
{
    if (auto r = db.beginWrite({ Table::wish }); !r)
        return r;
    auto stored = list(db, codice);
    if (!stored) {
        db.rollbackWrite();
        return stored.error();
    }
    for (const Wish& w : std::as_const(stored.value())) {
        if (w.day != day)
            continue;
        // A Wish does not carry the row version that markDeletedRow asks for, so the record is
        // read again and found by its id.
        auto row = db.selectAll(Table::wish);
        if (!row) {
            db.rollbackWrite();
            return row.error();
        }
        for (const Record& r : std::as_const(row.value())) {
            if (r.id() == w.id) {
                if (auto d = db.markDeletedRow(Schema::wishes(), r.id(), r.rowVersion()); !d) {
                    db.rollbackWrite();
                    return d.error();
                }
            }
        }
        // Returns after the first wish that matches the day; the loop does not go on to another.
        return db.commitWrite();
    }
    // Reached when no wish matched, so the write is closed without a change before the error is
    // returned.
    db.rollbackWrite();
    return makeError(ErrorKind::NotFound,
        QStringLiteral("Nessun desiderio del turnista %1 per il %2.").arg(codice).arg(shownDate(day)));
}

} // namespace WishArchive
