/*
 * Reads and writes the weekly patterns of workers and works out which week of a rotation a day
 * falls in. The first week lives in the worker's own fields, so only the later weeks pass through
 * the rotation table here, as rows numbered from 2. Reading goes through select, which rebuilds
 * each Rotation from its rows in order. Writing checks the rotation first, marks the old rows
 * deleted and adds new ones, either straight on the database inside the caller's write or through
 * a cursor with its own commit.
 */
#include "archives/WeeklyPattern.h"

#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"

#include <QSqlError>
#include <QSqlQuery>

// Rows count from 1, so a match at index 3 gives 4. Index 0 is not compared, because a text that
// matches nothing gives row 1 anyway.
int serviceRow(const QString& stored)
{
    const QString wanted = stored.trimmed();
    if (wanted.isEmpty())
        return 1;
    const QStringList& rows = Support().service;
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 1;
}

namespace WeeklyPattern {

// The weekday is put after "wd0" or "wd10", so weekday 3 gives "wd03" for the first organisation
// and "wd103" for the second.
QString field(int organisation, int weekday)
{
    return (organisation == 0 ? QStringLiteral("wd0%1") : QStringLiteral("wd10%1")).arg(weekday);
}

const QStringList& fields()
{
    // The position in this list is also the index into a Week and, in select, the column offset of
    // the query, so the order must not change.
    static const QStringList all = [] {
        QStringList f;
        for (int org = 0; org < 2; ++org) {
            for (int d = 1; d <= 7; ++d)
                f << field(org, d);
        }
        return f;
    }();
    return all;
}

Week weekOf(const Record& record)
{
    Week week;
    for (int i = 0; i < 14; ++i)
        week[i] = record.text(fields().at(i));
    return week;
}

int weekOfCycle(const QDate& start, int weeks, const QDate& day)
{
    if (weeks <= 1 || !start.isValid() || !day.isValid())
        return 0;
    // Moves the start back to its own Monday: a Wednesday is weekday 3, so 1 - 3 goes back two
    // days.
    const QDate monday = start.addDays(1 - start.dayOfWeek());
    const qint64 days = monday.daysTo(day);
    // Floor division, so the week before the start is the last of the cycle.
    const qint64 week = days >= 0 ? days / 7 : -((-days + 6) / 7);
    // The % of C++ keeps the sign, so weeks is added before the second one. With 3 weeks, a day 8
    // days before the Monday gives week -2, then -2 + 3 = 1, the second of the cycle.
    return int(((week % weeks) + weeks) % weeks);
}

namespace {

Result<QHash<qint64, Rotation>> select(const Database& db, qint64 codice)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The columns come in the order the loop below reads them: code, week, start, then the
    // fourteen fields from position 3. Sorting by week, then by id, lets the weeks be appended as
    // they arrive.
    q.prepare(QStringLiteral("SELECT %3, %4, %5, %1 FROM %6 WHERE %8 = 0%2 "
                             "ORDER BY %3, %4, %7")
                  .arg(fields().join(QStringLiteral(", ")),
                      codice > 0 ? QStringLiteral(" AND %1 = ?").arg(Field::codice) : QString(),
                      Field::codice,
                      Field::settimana,
                      Field::inizio,
                      Table::rotation,
                      Field::id)
                  .arg(Field::deleted));
    // Must follow the same test as the condition in the query text, or the number of placeholders
    // and bound values would differ.
    if (codice > 0)
        q.addBindValue(codice);
    if (!q.exec())
        return db.lastSqlError(Table::rotation, q.lastError().text());
    QHash<qint64, Rotation> out;
    while (q.next()) {
        const qint64 code = q.value(0).toLongLong();
        // The entry is made before the week is tested, so a worker whose rows are all passed over
        // still appears, with one week.
        Rotation& r = out[code];
        r.codice = code;
        // Weeks are stored 2, 3, ...: a gap or a week past the last allowed reads as no row.
        if (q.value(1).toInt() != r.weeks() + 1 || r.weeks() >= kMaxWeeks)
            continue;
        // Each accepted row sets the start again, so the last accepted week decides it.
        r.start = Database::fromStorage(FieldType::Date, q.value(2)).toDate();
        Week week;
        for (int i = 0; i < 14; ++i)
            week[i] = q.value(3 + i).toString();
        r.later.push_back(week);
    }
    q.finish();
    return out;
}

} // namespace

Result<QHash<qint64, Rotation>> readRotations(const Database& db) { return select(db, 0); }

Result<Rotation> readRotation(const Database& db, qint64 codice)
{
    auto all = select(db, codice);
    if (!all)
        return all.error();
    // A worker without rows gets a default Rotation, which has one week; the code is then filled
    // in.
    Rotation r = all.value().value(codice);
    r.codice = codice;
    return r;
}

Result<void> checkRotation(const Rotation& value)
{
    if (value.weeks() > kMaxWeeks)
        return makeError(
            ErrorKind::Invalid, QStringLiteral("Una rotazione ha al massimo %1 settimane.").arg(kMaxWeeks));
    if (value.weeks() > 1 && (!value.start.isValid() || value.start.dayOfWeek() != 1))
        return makeError(ErrorKind::Invalid,
            QStringLiteral("La rotazione deve cominciare di lunedì (indicare la data di un lunedì)."));
    return {};
}

// The rows stay in the table, marked deleted and with a higher row version. A worker who has none
// is a success as well.
Result<void> dropRotation(Database& db, qint64 codice)
{
    auto n = db.exec(QStringLiteral("UPDATE %1 SET %3 = 1, %4 = %4 + 1 WHERE %2 = ? AND %3 = 0")
                         .arg(Table::rotation, Field::codice)
                         .arg(Field::deleted)
                         .arg(Field::rowversion),
        { codice });
    if (!n)
        return n.error();
    return {};
}

Result<void> writeRotation(Database& db, const Rotation& value)
{
    // Checked before anything is dropped, so a refused rotation leaves the stored weeks as they
    // are.
    if (auto r = checkRotation(value); !r)
        return r;
    if (auto r = dropRotation(db, value.codice); !r)
        return r;
    for (int w = 0; w < value.later.size(); ++w) {
        Record row(&Schema::rotation());
        row.setValue(Field::codice, value.codice);
        // later[0] is week 2. A rotation with no later weeks adds no row, which leaves the worker
        // with the one week of the employee fields.
        row.setValue(Field::settimana, w + 2);
        row.setValue(Field::inizio, value.start);
        for (int i = 0; i < 14; ++i)
            row.setValue(fields().at(i), value.later.at(w).at(i));
        if (auto id = db.insertRow(row); !id)
            return id.error();
    }
    return {};
}

Result<void> saveRotation(Cursor& rotation, const Rotation& value)
{
    if (auto r = checkRotation(value); !r)
        return r;
    if (auto r = rotation.requery(); !r)
        return r;
    // The ids are gathered first, so that the loop over rows() is finished before the cursor moves
    // and marks rows deleted.
    QVector<qint64> old;
    for (const Record& r : rotation.rows()) {
        if (r.integer(Field::codice) == value.codice)
            old << r.id();
    }
    for (qint64 id : std::as_const(old)) {
        if (rotation.goTo(id))
            rotation.markDeleted();
    }
    for (int w = 0; w < value.later.size(); ++w) {
        rotation.append();
        bool set = rotation.setValues(
            { { Field::codice, value.codice }, { Field::settimana, w + 2 }, { Field::inizio, value.start } });
        // The first field that is not taken ends the loop, and the revert below drops the
        // deletions together with the new rows.
        for (int i = 0; set && i < 14; ++i)
            set = rotation.setValue(fields().at(i), value.later.at(w).at(i));
        if (!set) {
            rotation.revert();
            return makeError(ErrorKind::Database,
                QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
                QStringLiteral("a rotation row did not take its fields"));
        }
    }
    if (auto r = rotation.commit(); !r) {
        rotation.revert();
        return r;
    }
    return {};
}

} // namespace WeeklyPattern
