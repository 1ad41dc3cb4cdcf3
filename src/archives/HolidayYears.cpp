/*
 * Adds a year's national holidays and the yearly returning local ones to lmh, and keeps the marks
 * (lmh_every) that make a holiday return. lmh_year notes which years were filled, and it ties the
 * two paths together: filling a year copies in the holidays marked in earlier years, while marking
 * a holiday copies it forward into later years already filled. fill and setEveryYear open, lock
 * and commit a write of their own; markInsideWrite and removedInsideWrite work in a write the
 * caller has begun, and leave the rollback to the caller when they return an error. The queries
 * here read only rows whose deleted flag is 0.
 */
#include "archives/HolidayYears.h"

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace HolidayYears {

namespace {

// One lock order for every write here (PostgreSQL locks whole tables), so two stations filling
// years and marking holidays at once cannot wait on each other in a ring.
QStringList lockedTables()
{
    return { Schema::holidayYears().name(), Schema::lmh().name(), Schema::everyYearHolidays().name() };
}

// The range that badYear names in its message. QDate has no year 0, so the dates built from an
// accepted year, such as 1 January and 31 December, are valid.
bool usableYear(int year) { return year >= 1 && year <= 9999; }

Error badYear()
{
    return makeError(ErrorKind::Invalid, QStringLiteral("Anno non valido: indicare un anno da 1 a 9999."));
}

// Both bounds are included. A failed query comes back as an error, not as an empty set, which
// addMissing would take for a year without holidays and so insert dates already stored.
Result<QSet<QDate>> storedDates(const Database& db, const QDate& from, const QDate& to)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0 AND %1 >= ? AND %1 <= ?")
                  .arg(Field::hdate, Table::lmh)
                  .arg(Field::deleted));
    q.addBindValue(db.toStorage(FieldType::Date, from));
    q.addBindValue(db.toStorage(FieldType::Date, to));
    if (!q.exec())
        return db.lastSqlError(Table::lmh, q.lastError().text());
    QSet<QDate> dates;
    while (q.next())
        dates.insert(Database::fromStorage(FieldType::Date, q.value(0)).toDate());
    q.finish();
    return dates;
}

// The every-year holidays stored before `before`, with their descriptions, oldest first.
Result<QVector<Holiday>> everyYearSources(const Database& db, const QDate& before)
{
    // The join needs a live holiday and a live mark on the same date, so a mark whose holiday is
    // deleted brings nothing. Years before the one being filled all count: the same day marked in
    // two of them gives two rows here, which merged() later joins.
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l.%1, l.%2 FROM %3 l JOIN %4 e ON e.%1 = l.%1 "
                             "WHERE l.%5 = 0 AND e.%5 = 0 AND l.%1 < ? ORDER BY l.%1")
                  .arg(Field::hdate, Field::hdesc, Table::lmh, Table::lmh_every)
                  .arg(Field::deleted));
    q.addBindValue(db.toStorage(FieldType::Date, before));
    if (!q.exec())
        return db.lastSqlError(Table::lmh_every, q.lastError().text());
    QVector<Holiday> out;
    while (q.next())
        out.push_back({ Database::fromStorage(FieldType::Date, q.value(0)).toDate(), q.value(1).toString().trimmed() });
    q.finish();
    return out;
}

// Holidays of one date are one row: "LUNEDÌ DELL'ANGELO - FESTA DELLA LIBERAZIONE".
QVector<Holiday> merged(const QVector<Holiday>& holidays)
{
    // The first holiday of a date keeps its place in the list, and later ones only add their text.
    // The test is for contained text, so the same local holiday coming from two earlier years is
    // named once. In 2011 Easter Monday falls on 25 April, and one row carries both names.
    QVector<Holiday> out;
    for (const Holiday& h : holidays) {
        auto same = std::find_if(out.begin(), out.end(), [&](const Holiday& o) { return o.date == h.date; });
        if (same == out.end())
            out.push_back(h);
        else if (!h.description.isEmpty() && !same->description.contains(h.description))
            same->description = same->description.isEmpty() ? h.description
                                                            : same->description + QStringLiteral(" - ") + h.description;
    }
    return out;
}

// The same day and month in `year`; invalid for 29 February in a common year, which is skipped.
QDate inYear(const QDate& date, int year) { return QDate(year, date.month(), date.day()); }

// Trims and upper-cases the description for each caller, so rows added here look like those typed
// in the form. The new row's id is not needed and is dropped.
Result<void> insertHoliday(Database& db, const QDate& date, const QString& description)
{
    Record row(&Schema::lmh());
    row.setValue(Field::hdate, date);
    row.setValue(Field::hdesc, description.trimmed().toUpper());
    if (auto id = db.insertRow(row); !id)
        return id.error();
    return {};
}

// Inside the caller's write: adds each holiday whose date is not stored yet; returns how many.
Result<int> addMissing(Database& db, int year, const QVector<Holiday>& holidays)
{
    auto present = storedDates(db, QDate(year, 1, 1), QDate(year, 12, 31));
    if (!present)
        return present.error();
    int added = 0;
    for (const Holiday& h : holidays) {
        // The invalid date that inYear gives for 29 February in a common year is dropped here, so
        // callers pass it on unchecked. A date already stored keeps its row and description.
        if (!h.date.isValid() || present.value().contains(h.date))
            continue;
        if (auto r = insertHoliday(db, h.date, h.description); !r)
            return r.error();
        // Keeps the set in step with the inserts, so a date repeated in the list is not inserted
        // twice.
        present.value().insert(h.date);
        ++added;
    }
    return added;
}

// The shared body of fillYear and addNational, which differ only in what happens to a year already
// filled: the first stops with 0, the second still adds the national holidays that are missing.
// The every-year holidays come only with the first filling.
Result<int> fill(Database& db, int year, bool nationalAnyway)
{
    if (!usableYear(year))
        return badYear();
    if (auto r = db.beginWrite(lockedTables()); !r)
        return r.error();
    auto fail = [&db](const Error& e) -> Result<int> {
        db.rollbackWrite();
        return e;
    };
    // Counted after the tables are locked: two stations opening the same new year would otherwise
    // both find it unfilled and both add its rows.
    auto filled = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %3 = 0 AND %2 = ?")
                                .arg(Table::lmh_year, Field::anno)
                                .arg(Field::deleted),
        { qlonglong(year) });
    if (!filled)
        return fail(filled.error());
    const bool first = filled->toLongLong() == 0;
    if (!first && !nationalAnyway) {
        // Nothing has been written yet; the rollback just ends the write and its locks.
        db.rollbackWrite();
        return 0;
    }
    QVector<Holiday> wanted = national(year);
    // Only on the first filling, because a later one would bring back local holidays the user has
    // deleted from this year. They follow the national ones, so on a shared date the national name
    // comes first.
    if (first) {
        auto sources = everyYearSources(db, QDate(year, 1, 1));
        if (!sources)
            return fail(sources.error());
        for (const Holiday& h : std::as_const(sources.value()))
            wanted.push_back({ inYear(h.date, year), h.description });
    }
    auto added = addMissing(db, year, merged(wanted));
    if (!added)
        return fail(added.error());
    // Noted in the same write as the rows: a failure on the way leaves the year unfilled, and the
    // next call starts again from the beginning.
    if (first) {
        Record mark(&Schema::holidayYears());
        mark.setValue(Field::anno, year);
        if (auto id = db.insertRow(mark); !id)
            return fail(id.error());
    }
    if (auto r = db.commitWrite(); !r)
        return r.error();
    return added;
}

} // namespace

QDate easterSunday(int year)
{
    if (year < 1583 || year > 9999)
        return {};
    // The divisions drop their remainders on purpose, so the order of operations matters. For
    // 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g = 6, h = 214 % 30 = 4, i = 6, k = 0, l
    // = 40 % 7 = 5 and m = 0.
    const int a = year % 19, b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Month and day in one number, month * 31 + day - 1. 114 stands for 22 March, the earliest
    // Easter, and h + l counts the days after it. For 2024 it is 4 + 5 + 114 = 123: 123 / 31 = 3
    // and 123 % 31 + 1 = 31, so 31 March.
    const int monthDay = h + l - 7 * m + 114;
    return QDate(year, monthDay / 31, monthDay % 31 + 1);
}

QVector<Holiday> national(int year)
{
    if (!usableYear(year))
        return {};
    QVector<Holiday> out {
        { QDate(year, 1, 1), QStringLiteral("CAPODANNO") },
        { QDate(year, 1, 6), QStringLiteral("EPIFANIA") },
    };
    // Before 1583 easterSunday gives no date, and the list goes without Easter Monday instead of
    // failing.
    if (const QDate easter = easterSunday(year); easter.isValid())
        out.push_back({ easter.addDays(1), QStringLiteral("LUNEDÌ DELL'ANGELO") });
    out.push_back({ QDate(year, 4, 25), QStringLiteral("FESTA DELLA LIBERAZIONE") });
    out.push_back({ QDate(year, 5, 1), QStringLiteral("FESTA DEL LAVORO") });
    out.push_back({ QDate(year, 6, 2), QStringLiteral("FESTA DELLA REPUBBLICA") });
    // A national holiday again from 2026 (law 151/2025).
    if (year >= 2026)
        out.push_back({ QDate(year, 10, 4), QStringLiteral("SAN FRANCESCO D'ASSISI") });
    out.push_back({ QDate(year, 11, 1), QStringLiteral("OGNISSANTI") });
    out.push_back({ QDate(year, 12, 8), QStringLiteral("IMMACOLATA CONCEZIONE") });
    return merged(out);
}

Result<int> fillYear(Database& db, int year) { return fill(db, year, false); }

Result<int> addNational(Database& db, int year) { return fill(db, year, true); }

// Reads without a lock, so another station may fill the year right after; fill counts again inside
// its own write.
Result<bool> isFilled(Database& db, int year)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %3 = 0 AND %2 = ?")
                           .arg(Table::lmh_year, Field::anno)
                           .arg(Field::deleted),
        { qlonglong(year) });
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

Result<void> markInsideWrite(Database& db, const QDate& date, const QString& description, bool everyYear)
{
    const QVariant stored = db.toStorage(FieldType::Date, date);
    // Unmarking flags the mark as deleted and raises its rowversion instead of removing the row. A
    // date without a mark matches no row and still succeeds; the description is not used.
    if (!everyYear) {
        if (auto r = db.exec(QStringLiteral("UPDATE %1 SET %3 = 1, %4 = %4 + 1 "
                                            "WHERE %3 = 0 AND %2 = ?")
                                 .arg(Table::lmh_every, Field::hdate)
                                 .arg(Field::deleted)
                                 .arg(Field::rowversion),
                { stored });
            !r)
            return r.error();
        return {};
    }
    // A date already marked gets no second mark, but the later years are still gone through, so a
    // row missing there is added again.
    auto marked = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %3 = 0 AND %2 = ?")
                                .arg(Table::lmh_every, Field::hdate)
                                .arg(Field::deleted),
        { stored });
    if (!marked)
        return marked.error();
    if (marked->toLongLong() == 0) {
        Record mark(&Schema::everyYearHolidays());
        mark.setValue(Field::hdate, date);
        if (auto id = db.insertRow(mark); !id)
            return id.error();
    }
    // Later years already filled would otherwise never see it: they are not filled again.
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0 AND %1 > ? ORDER BY %1")
                  .arg(Field::anno, Table::lmh_year)
                  .arg(Field::deleted));
    q.addBindValue(qlonglong(date.year()));
    if (!q.exec())
        return db.lastSqlError(Table::lmh_year, q.lastError().text());
    // The years are collected and the query finished before the first insert, so no cursor is open
    // on the connection while addMissing reads and writes.
    QVector<int> later;
    while (q.next())
        later.push_back(q.value(0).toInt());
    q.finish();
    // Marking 24 June 2024 with 2025 and 2026 filled adds 24 June to both, unless a holiday is
    // already stored on that day.
    for (int year : std::as_const(later)) {
        if (auto r = addMissing(db, year, { { inYear(date, year), description.trimmed() } }); !r)
            return r.error();
    }
    return {};
}

Result<void> setEveryYear(Database& db, const QDate& date, bool everyYear)
{
    // Checked before the write begins, so a bad date takes no locks.
    if (!date.isValid())
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    if (auto r = db.beginWrite(lockedTables()); !r)
        return r;
    auto fail = [&db](const Error& e) -> Result<void> {
        db.rollbackWrite();
        return e;
    };
    QString description;
    // Marking needs a stored holiday, whose description goes to the later years; a null result is
    // taken as no holiday on that date. Unmarking skips this and works even when the holiday is
    // gone.
    if (everyYear) {
        auto desc = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %4 = 0 AND %3 = ?")
                                  .arg(Field::hdesc, Table::lmh, Field::hdate)
                                  .arg(Field::deleted),
            { db.toStorage(FieldType::Date, date) });
        if (!desc)
            return fail(desc.error());
        if (desc->isNull())
            return fail(makeError(ErrorKind::NotFound,
                QStringLiteral("Festività del %1 non presente.").arg(date.toString(QStringLiteral("dd-MM-yyyy")))));
        description = desc->toString();
    }
    if (auto r = markInsideWrite(db, date, description, everyYear); !r)
        return fail(r.error());
    return db.commitWrite();
}

QDate nextYearsDay(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Eight years are enough for 29 February: from 2096 the next one is in 2104, since 2100 is not
    // a leap year. Other days are found in the first step. Past 9999 the result is invalid.
    for (int year = date.year() + 1; year <= std::min(date.year() + 8, 9999); ++year) {
        if (const QDate d = inYear(date, year); d.isValid())
            return d;
    }
    return {};
}

// A holiday without a mark ends at the first count, with nothing written. Otherwise the old mark
// goes first, whether or not it moves on; with no later day to take it, it simply ends.
Result<QDate> removedInsideWrite(Database& db, const QDate& date, const QString& description, bool movesOn)
{
    const QVariant stored = db.toStorage(FieldType::Date, date);
    auto marked = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %3 = 0 AND %2 = ?")
                                .arg(Table::lmh_every, Field::hdate)
                                .arg(Field::deleted),
        { stored });
    if (!marked)
        return marked.error();
    if (marked->toLongLong() == 0)
        return QDate();
    if (auto r = markInsideWrite(db, date, {}, false); !r)
        return r.error();
    const QDate next = movesOn ? nextYearsDay(date) : QDate();
    if (!next.isValid())
        return QDate();
    auto present = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %4 = 0 AND %3 = ?")
                                 .arg(Field::hdesc, Table::lmh, Field::hdate)
                                 .arg(Field::deleted),
        { db.toStorage(FieldType::Date, next) });
    if (!present)
        return present.error();
    // A holiday already stored on the new date keeps its own description, and that one is carried
    // to later years; the deleted holiday's text is used only for a row added here.
    QString nextDescription = present->toString().trimmed();
    if (present->isNull()) {
        nextDescription = description.trimmed().toUpper();
        if (auto r = insertHoliday(db, next, nextDescription); !r)
            return r.error();
    }
    // Goes through the usual marking, so filled years after the new date get the holiday too where
    // that day is free.
    if (auto r = markInsideWrite(db, next, nextDescription, true); !r)
        return r.error();
    return next;
}

Result<QSet<QDate>> everyYearDates(const Database& db, const QDate& from, const QDate& to)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    QString sql
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 0").arg(Field::hdate, Table::lmh_every).arg(Field::deleted);
    // Values are bound by position: each bound is tested the same way and in the same order here
    // and below, so the values match the placeholders when one is open.
    if (from.isValid())
        sql += QStringLiteral(" AND %1 >= ?").arg(Field::hdate);
    if (to.isValid())
        sql += QStringLiteral(" AND %1 <= ?").arg(Field::hdate);
    q.prepare(sql);
    if (from.isValid())
        q.addBindValue(db.toStorage(FieldType::Date, from));
    if (to.isValid())
        q.addBindValue(db.toStorage(FieldType::Date, to));
    if (!q.exec())
        return db.lastSqlError(Table::lmh_every, q.lastError().text());
    QSet<QDate> out;
    while (q.next())
        out.insert(Database::fromStorage(FieldType::Date, q.value(0)).toDate());
    q.finish();
    return out;
}

} // namespace HolidayYears
