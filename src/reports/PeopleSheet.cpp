/*
 * Builds a grid of people by days from a month's card, with shift codes and absence initials in
 * the cells, and lays it out as a printed report. compute() reads the card, the registry, the
 * absences and the holidays; build() merges them without touching the base, and report() turns the
 * result into columns and rows. People are matched by name, trimmed and without regard to case, so
 * registry, card and absences meet in one row.
 */
#include "reports/PeopleSheet.h"

#include "common/Collation.h"
#include "common/Vocabulary.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/SchemaNames.h"
#include "reports/MonthHours.h"
#include "reports/ReportLayouts.h"
#include "roster/Assignment.h"
#include "roster/CardStore.h"

#include <QHash>

#include <algorithm>

namespace PeopleSheet {

// Organisation 2 gives B and any other number gives A. The kind comes from the same index that
// MonthHours counts by.
QString code(int organisation, int column)
{
    const int k = MonthHours::kindIndex(column);
    if (k < 0)
        return {};
    return MonthHours::kindCodes().at(k) + (organisation == 2 ? QLatin1Char('B') : QLatin1Char('A'));
}

// The registry's workers are entered first, so they have a row even without a shift; names found
// only on the card are added after them.
Month build(const WorkerShifts::MonthCard& card,
    const QString& orga,
    const QString& orga01,
    const QStringList& workers,
    const QVector<Absence>& absences,
    const QHash<qint64, QString>& names,
    const QSet<QDate>& holidays)
{
    Month m;
    m.year = card.year;
    m.month = card.month;
    m.orga = CardStore::pageName(1, orga);
    m.orga01 = CardStore::pageName(2, orga01);
    const int days = GetDaysOfMonth(card.year, card.month);
    for (int d = 1; d <= days; ++d) {
        const QDate date(card.year, card.month, d);
        // Qt numbers the days from Monday 1 to Sunday 7, so this takes in both Saturday and
        // Sunday.
        if (date.dayOfWeek() >= Qt::Saturday || holidays.contains(date))
            m.shadedDays.insert(d);
    }
    QHash<QString, int> index;
    // Finds or adds a person. The reference points into the vector, and adding another person may
    // move it, so use it before the next call that could add one.
    auto person = [&](const QString& name) -> Person& {
        const QString key = name.trimmed().toCaseFolded();
        auto it = index.find(key);
        if (it == index.end()) {
            m.people.push_back({ name.trimmed(), {}, {} });
            it = index.insert(key, int(m.people.size()) - 1);
        }
        return m.people[it.value()];
    };
    for (const QString& w : workers)
        person(w);
    for (const auto& s : WorkerShifts::shifts(card, orga, orga01))
        person(s.worker).codes[s.date.day()] << code(s.organisation, s.column);
    for (const Absence& a : absences) {
        const QString name = names.value(a.codice);
        // An absence whose code has no name in the registry, or that has no kind, is left out.
        if (name.isEmpty() || a.kind.isEmpty())
            continue;
        Person& p = person(name);
        for (int d = 1; d <= days; ++d) {
            // Testing the month's days one by one cuts off the part of an absence outside it. When
            // two absences cover a day, the later one in the list gives the letter.
            if (a.covers(QDate(card.year, card.month, d)))
                p.away[d] = a.kind.left(1).toUpper();
        }
    }
    // Done last, since sorting breaks the positions that person() looks up.
    std::stable_sort(m.people.begin(), m.people.end(), [](const Person& a, const Person& b) {
        return Collation::less(a.name, b.name);
    });
    return m;
}

// Unlike MonthHours::compute(), a month without a card is an error here, returned before the other
// reads.
Result<Month> compute(const Database& db, int year, int month, const Record& gmemory)
{
    auto card = CardStore::readMonth(db, year, month);
    if (!card)
        return card.error();
    if (!card.value().found)
        return makeError(ErrorKind::NotFound,
            QStringLiteral("Nessuna scheda di lavoro per %1.").arg(ReportLayouts::period(year, month)));
    auto employees = db.selectAll(Table::employee);
    if (!employees)
        return employees.error();
    QStringList workers;
    QHash<qint64, QString> names;
    for (const Record& r : employees.value()) {
        const QString name = Assignment::displayName(r.trimmed(Field::tcognome), r.trimmed(Field::tnome));
        workers << name;
        // The same display name goes into the list and the map, so an absence found by code lands
        // on the row the list created.
        names.insert(r.integer(Field::codice), name);
    }
    auto away = AbsenceArchive::monthAbsences(db, year, month);
    if (!away)
        return away.error();
    auto holidays = MonthHours::holidays(db, year, month);
    if (!holidays)
        return holidays.error();
    return build(card.value(),
        gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga),
        gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga01),
        workers,
        away.value(),
        names,
        holidays.value());
}

Report report(const Month& month, QPageSize::PageSizeId paper, const QDateTime& printedAt)
{
    Report r;
    r.name = QStringLiteral("r02_prospetto_turnisti");
    r.title = QStringLiteral("Prospetto per Turnista");
    r.subtitle = ReportLayouts::period(month.year, month.month);
    r.orientation = QPageLayout::Landscape;
    r.paper = paper;
    r.printedAt = printedAt;
    r.bodyPoints = 6.5;
    r.minBodyPoints = 4.0;
    r.cellPaddingMm = 0.3;
    r.fitPages = 1;
    r.emptyText = QStringLiteral("Nessun turnista da stampare.");
    r.columns.push_back({ QStringLiteral("Turnista"), 3.6 });
    const int days = GetDaysOfMonth(month.year, month.month);
    const char* const initials[] = { "L", "M", "M", "G", "V", "S", "D" };
    for (int d = 1; d <= days; ++d) {
        const QDate date(month.year, month.month, d);
        // The heading puts the day number over the weekday initial. dayOfWeek() starts at 1, so a
        // Wednesday, 3, reads the third initial.
        ReportColumn c(
            QStringLiteral("%1\n%2").arg(d).arg(QLatin1String(initials[date.dayOfWeek() - 1])), 1.0, Qt::AlignHCenter);
        c.shaded = month.shadedDays.contains(d);
        r.columns.push_back(c);
    }
    for (const Person& p : month.people) {
        QStringList cells { p.name };
        for (int d = 1; d <= days; ++d) {
            // value() returns a copy, empty for a day without shifts, so the prepend below leaves
            // the month unchanged. An absence F on a day with MGA prints F above MGA.
            QStringList parts = p.codes.value(d);
            if (p.away.contains(d))
                parts.prepend(p.away.value(d));
            cells << parts.join(QLatin1Char('\n'));
        }
        r.rows.push_back({ cells });
    }
    r.notesHeading = QStringLiteral("Legenda");
    QStringList kinds;
    // Taken from the same columns as the codes in the cells, so the legend follows them.
    for (int column : DayArray::SlotColumns)
        kinds << DayArray::slotCode(column) + QLatin1Char(' ') + DayArray::slotName(column);
    r.notes << QStringLiteral("%1; A %2, B %3. Una lettera sola: l'iniziale del tipo di assenza "
                              "(M Malattia, F Ferie, ...). In grigio i sabati, le domeniche e le festività.")
                   .arg(kinds.join(QStringLiteral(", ")), month.orga, month.orga01);
    return r;
}

} // namespace PeopleSheet
