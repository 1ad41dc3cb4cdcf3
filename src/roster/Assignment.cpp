/*
 * Turns weekly patterns into worker names in the day slots of two month arrays, wt for
 * organisation A and wtk for B. serviceRow maps a pattern text to a row, kColumns maps the row to
 * at most two columns, and assign writes the name there for each day the worker is not away. The
 * whole staff goes through readStaff, readAbsences and generate in that order;
 * addemployeetomonthcardwork takes one worker along the same path. Absences must be loaded before
 * assign, which consults them day by day. A later write replaces an earlier one, so the order of
 * the staff decides who keeps a contested slot.
 */
#include "roster/Assignment.h"

#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "archives/WeeklyPattern.h"
#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace Assignment {

// "de rossi" with "ANNA-MARIA d'angelo" gives "DE ROSSI Anna-Maria D'Angelo": the first name is
// lowered as a whole, then a letter is raised at the start and after a space, apostrophe or
// hyphen. An empty first name leaves the surname followed by a blank.
QString displayName(const QString& surname, const QString& name)
{
    QString first = name.trimmed().toLower();
    bool wordStart = true;
    for (QChar& c : first) {
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('-')) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return surname.trimmed().toUpper() + QLatin1Char(' ') + first;
}

int serviceRow(const QString& pattern)
{
    const QString value = pattern.trimmed().toUpper();
    if (value.isEmpty())
        return 0;
    // The vocabulary never changes: compare with it trimmed and upper-cased once.
    static const QStringList rows = [] {
        QStringList out;
        for (const QString& s : Support().service)
            out << s.trimmed().toUpper();
        return out;
    }();
    // Rows count from 1 and the list from 0, hence row - 1. Starting at 2 means that a text equal
    // to the first vocabulary entry gives 0, like an unknown one.
    for (int row = 2; row <= rows.size(); ++row) {
        if (rows.at(row - 1) == value)
            return row;
    }
    return 0;
}

namespace {
// Columns of each shift kind, 0 for none; row 0 and 1 fill nothing.
constexpr std::array<std::array<int, 2>, 11> kColumns { {
    { 0, 0 },
    { 0, 0 },
    { DayArray::MorningGuard, 0 },
    { DayArray::MorningService, 0 },
    { DayArray::AfternoonGuard, 0 },
    { DayArray::AfternoonService, 0 },
    { DayArray::NightGuard, 0 },
    { DayArray::MorningGuard, DayArray::AfternoonService },
    { DayArray::MorningGuard, DayArray::AfternoonGuard },
    { DayArray::MorningService, DayArray::AfternoonService },
    { DayArray::MorningService, DayArray::AfternoonGuard },
} };
} // namespace

// Row 10 gives MorningService and then AfternoonGuard, in table order. A row outside the table
// gives an empty list instead of reading past its end.
QVector<int> serviceColumns(int row)
{
    QVector<int> out;
    if (row >= 0 && row < int(kColumns.size())) {
        for (int c : kColumns[row])
            if (c != 0)
                out << c;
    }
    return out;
}

// Fills only the first week. Until applyRotation and readAbsences have run, the worker has a
// one-week cycle and no days away.
StaffMember staffMember(const Record& employee)
{
    StaffMember m;
    m.codice = employee.integer(Field::codice);
    m.name = displayName(employee.text(Field::tcognome), employee.text(Field::tnome));
    for (int d = 1; d <= 7; ++d) {
        m.a[d - 1] = Assignment::serviceRow(employee.text(QStringLiteral("wd0%1").arg(d)));
        m.b[d - 1] = Assignment::serviceRow(employee.text(QStringLiteral("wd10%1").arg(d)));
    }
    return m;
}

// A stored week holds 14 texts, Monday first: 0 to 6 for A and 7 to 13 for B, so Wednesday is at 2
// and 9. Both lists are cleared first, so applying a rotation again does not lengthen the cycle,
// and they grow together because assign uses one week number for both.
void applyRotation(StaffMember& worker, const WeeklyPattern::Rotation& rotation)
{
    worker.cycleStart = rotation.start;
    worker.laterA.clear();
    worker.laterB.clear();
    for (const WeeklyPattern::Week& week : rotation.later) {
        std::array<int, 7> a {};
        std::array<int, 7> b {};
        for (int d = 0; d < 7; ++d) {
            a[d] = Assignment::serviceRow(week.at(d));
            b[d] = Assignment::serviceRow(week.at(7 + d));
        }
        worker.laterA.push_back(a);
        worker.laterB.push_back(b);
    }
}

void assign(const StaffMember& worker, int year, int month, DayArray& wt, DayArray& wtk)
{
    const int days = GetDaysOfMonth(year, month);
    if (days == 0)
        return;
    const QDate first(year, month, 1);
    if (!first.isValid()) // year 0 has no calendar: no weekday to take a pattern from
        return;
    // The first week lies in a and b, the others in laterA and laterB. With two later weeks the
    // cycle has 3, and week 2 is found at position 1.
    const int weeks = 1 + int(worker.laterA.size());
    for (int j = 1; j <= days; ++j) {
        const QDate day = first.addDays(j - 1);
        // Skips the day for both organisations.
        if (worker.away.contains(day))
            continue;
        const int week = WeeklyPattern::weekOfCycle(worker.cycleStart, weeks, day);
        const std::array<int, 7>& a = week == 0 ? worker.a : worker.laterA.at(week - 1);
        const std::array<int, 7>& b = week == 0 ? worker.b : worker.laterB.at(week - 1);
        const int weekday = day.dayOfWeek(); // 1 Monday .. 7 Sunday
        // The table is indexed without a range test, so a and b must hold rows 0 to 10. Row 9 on a
        // Monday writes the name under MorningService and AfternoonService; row 0 writes nothing.
        for (int column : kColumns[a[weekday - 1]])
            if (column != 0)
                wt.setText(j, column, worker.name);
        for (int column : kColumns[b[weekday - 1]])
            if (column != 0)
                wtk.setText(j, column, worker.name);
    }
}

Result<QVector<StaffMember>> readStaff(const Database& db)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The reading loop goes by position: 0 to 2 are code, surname and first name, 3 to 9 the week
    // of A, 10 to 16 that of B. A new field belongs at the end.
    QStringList fields { Field::codice, Field::tcognome, Field::tnome };
    for (int d = 1; d <= 7; ++d)
        fields << QStringLiteral("wd0%1").arg(d);
    for (int d = 1; d <= 7; ++d)
        fields << QStringLiteral("wd10%1").arg(d);
    // The first arg call fills %1 to %5 together and the second fills the remaining %6. Rows with
    // equal codes are ordered by id, which keeps the outcome of generate repeatable.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %6 = 0 AND %3 = 0 ORDER BY %4, %5")
                    .arg(fields.join(QStringLiteral(", ")), Table::employee, Field::escludi, Field::codice, Field::id)
                    .arg(Field::deleted)))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    QVector<StaffMember> staff;
    while (q.next()) {
        StaffMember m;
        m.codice = q.value(0).toLongLong();
        m.name = displayName(q.value(1).toString(), q.value(2).toString());
        for (int d = 0; d < 7; ++d) {
            m.a[d] = Assignment::serviceRow(q.value(3 + d).toString());
            m.b[d] = Assignment::serviceRow(q.value(10 + d).toString());
        }
        staff.push_back(std::move(m));
    }
    // Ends the select before readRotations queries the same database.
    q.finish();
    auto rotations = WeeklyPattern::readRotations(db);
    if (!rotations)
        return rotations.error();
    for (StaffMember& m : staff) {
        // A worker without a stored rotation keeps the single week read above.
        if (auto it = rotations.value().constFind(m.codice); it != rotations.value().constEnd())
            applyRotation(m, it.value());
    }
    return staff;
}

// Both reads finish before the staff is touched, so on failure the days away stay as they were.
Result<void> readAbsences(const Database& db, int year, int month, QVector<StaffMember>& staff)
{
    auto absences = AbsenceArchive::monthAbsences(db, year, month);
    if (!absences)
        return absences.error();
    // A day the worker is not available is left like a day away.
    auto unavailable = WishArchive::unavailableDays(db, year, month);
    if (!unavailable)
        return unavailable.error();
    const AbsenceArchive::MonthIndex index = AbsenceArchive::indexByDay(absences.value(), year, month);
    for (StaffMember& m : staff) {
        // Replaces the previous days, so the set covers only the month asked for and must be read
        // again for another one. A day that is both an absence and unavailable is held once.
        m.away.clear();
        const auto days = index.value(m.codice);
        for (auto it = days.cbegin(); it != days.cend(); ++it)
            m.away.insert(QDate(year, month, it.key()));
        for (int day : unavailable.value().value(m.codice))
            m.away.insert(QDate(year, month, day));
    }
    return {};
}

// Does not empty the arrays first: a slot that no pattern names keeps what it held.
void generate(const QVector<StaffMember>& staff, int year, int month, DayArray& wt, DayArray& wtk)
{
    for (const StaffMember& m : staff)
        assign(m, year, month, wt, wtk);
}

Result<void> addemployeetomonthcardwork(Cursor& employee, qint64 code, int year, int month, DayArray& wt, DayArray& wtk)
{
    // The seek below needs the cursor ordered by codice, and that order stays set after the
    // return.
    if (employee.order() != Field::codice) {
        if (auto r = employee.setOrder(Field::codice); !r)
            return r;
    }
    // The key is made by the tag itself from a probe record, so that it has the same form as the
    // keys in the index.
    Record probe(&employee.def());
    probe.setValue(Field::codice, code);
    const QString key = employee.def().tag(Field::codice)->key(probe);
    if (!employee.seek(key, Cursor::Match::Exact))
        return makeError(ErrorKind::NotFound, QStringLiteral("Turnista %1 non presente.").arg(code));
    // A list of one, because readAbsences works on a list of staff.
    QVector<StaffMember> one { staffMember(employee.record()) };
    const Database& db = *employee.database();
    auto rotation = WeeklyPattern::readRotation(db, code);
    if (!rotation)
        return rotation.error();
    applyRotation(one.first(), rotation.value());
    if (auto r = readAbsences(db, year, month, one); !r)
        return r;
    // The arrays are written only here, after the last step that can fail.
    assign(one.first(), year, month, wt, wtk);
    return {};
}

} // namespace Assignment
