#include "roster/Assignment.h"

#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace Assignment {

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
    { 1, 0 },
    { 6, 0 },
    { 2, 0 },
    { 7, 0 },
    { 3, 0 },
    { 1, 7 },
    { 1, 2 },
    { 6, 7 },
    { 6, 2 },
} };
} // namespace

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

StaffMember staffMember(const Record& employee)
{
    StaffMember m;
    m.codice = employee.integer(QStringLiteral("codice"));
    m.name = displayName(employee.text(QStringLiteral("tcognome")), employee.text(QStringLiteral("tnome")));
    for (int d = 1; d <= 7; ++d) {
        m.a[d - 1] = serviceRow(employee.text(QStringLiteral("wd0%1").arg(d)));
        m.b[d - 1] = serviceRow(employee.text(QStringLiteral("wd10%1").arg(d)));
    }
    return m;
}

void assign(const StaffMember& worker, int year, int month, DayArray& wt, DayArray& wtk)
{
    const int days = GetDaysOfMonth(year, month);
    if (days == 0)
        return;
    const QDate first(year, month, 1);
    if (!first.isValid()) // year 0 has no calendar: no weekday to take a pattern from
        return;
    int weekday = first.dayOfWeek(); // 1 Monday .. 7 Sunday
    for (int j = 1; j <= days; ++j) {
        for (int column : kColumns[worker.a[weekday - 1]])
            if (column != 0)
                wt.setText(j, column, worker.name);
        for (int column : kColumns[worker.b[weekday - 1]])
            if (column != 0)
                wtk.setText(j, column, worker.name);
        weekday = weekday % 7 + 1;
    }
}

Result<QVector<StaffMember>> readStaff(const Database& db)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    QStringList fields { QStringLiteral("codice"), QStringLiteral("tcognome"), QStringLiteral("tnome") };
    for (int d = 1; d <= 7; ++d)
        fields << QStringLiteral("wd0%1").arg(d);
    for (int d = 1; d <= 7; ++d)
        fields << QStringLiteral("wd10%1").arg(d);
    if (!q.exec(QStringLiteral("SELECT %1 FROM employee WHERE deleted = 0 AND escludi = 0 ORDER BY codice, id")
                    .arg(fields.join(QStringLiteral(", ")))))
        return makeError(
            ErrorKind::Database, QStringLiteral("Lettura dei turnisti non riuscita."), q.lastError().text());
    QVector<StaffMember> staff;
    while (q.next()) {
        StaffMember m;
        m.codice = q.value(0).toLongLong();
        m.name = displayName(q.value(1).toString(), q.value(2).toString());
        for (int d = 0; d < 7; ++d) {
            m.a[d] = serviceRow(q.value(3 + d).toString());
            m.b[d] = serviceRow(q.value(10 + d).toString());
        }
        staff.push_back(std::move(m));
    }
    q.finish();
    return staff;
}

void generate(const QVector<StaffMember>& staff, int year, int month, DayArray& wt, DayArray& wtk)
{
    for (const StaffMember& m : staff)
        assign(m, year, month, wt, wtk);
}

bool addemployeetomonthcardwork(Cursor& employee, qint64 code, int year, int month, DayArray& wt, DayArray& wtk)
{
    if (employee.order() != QLatin1String("codice") && !employee.setOrder(QStringLiteral("codice")))
        return false;
    Record probe(&employee.def());
    probe.setValue(QStringLiteral("codice"), code);
    const QString key = employee.def().tag(QStringLiteral("codice"))->key(probe);
    if (!employee.seek(key, Cursor::Match::Exact))
        return false;
    assign(staffMember(employee.record()), year, month, wt, wtk);
    return true;
}

} // namespace Assignment
