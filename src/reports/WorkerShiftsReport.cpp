/*
 * Turns one worker's listing of a month or a year into a printable report. workerShifts() merges
 * shifts and days of absence into one list sorted by date, makes a row of each entry, and adds
 * notes at the foot; the other functions supply the period, the hours and the summary sentence. A
 * month of 0 stands for the whole year throughout.
 */
#include "reports/WorkerShiftsReport.h"
#include "common/FileNames.h"

#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "reports/ReportLayouts.h"

#include <algorithm>

namespace ReportLayouts {

QString listingPeriod(int year, int month)
{
    return month == 0 ? QStringLiteral("Anno %1").arg(year) : period(year, month);
}

// The text is empty when the column belongs to no part of the day. Otherwise start and end come
// from the times of the shift's own organisation.
QString shiftHours(const WorkerShifts::Shift& shift, const ShiftTimes& times)
{
    ShiftTimes::Kind kind;
    if (!ShiftTimes::kindOfColumn(shift.column, kind))
        return {};
    return ShiftTimes::shown(times.start(shift.organisation, kind)) + QLatin1Char('-')
        + ShiftTimes::shown(times.end(shift.organisation, kind));
}

// A shift whose column has no part of the day still counts in the total, so the three parts can
// add up to less than it. The first three ShiftTimes kinds must be morning, afternoon and night,
// since the sentence reads them by position.
QString listingSummary(const QVector<WorkerShifts::Shift>& shifts)
{
    int parts[ShiftTimes::Kinds] = {};
    int holidays = 0;
    for (const auto& s : shifts) {
        ShiftTimes::Kind kind;
        if (ShiftTimes::kindOfColumn(s.column, kind))
            ++parts[int(kind)];
        holidays += s.holiday ? 1 : 0;
    }
    if (shifts.isEmpty())
        return QStringLiteral("Nessun turno.");
    return QStringLiteral("%1 %2: %3 di mattino, %4 di pomeriggio, %5 di notte; %6 in giorni festivi.")
        .arg(shifts.size())
        .arg(shifts.size() == 1 ? QStringLiteral("turno") : QStringLiteral("turni"))
        .arg(parts[0])
        .arg(parts[1])
        .arg(parts[2])
        .arg(holidays);
}

Report workerShifts(const WorkerShifts::Listing& listing, const ShiftTimes& times, const QDateTime& printedAt)
{
    Report r;
    r.name = QStringLiteral("r02_turnista");
    r.title = QStringLiteral("Turni del Turnista");
    r.subtitle = listing.worker + QStringLiteral(" - ") + listingPeriod(listing.year, listing.month);
    r.fileStem = FileNames::month(QStringLiteral("Turni"), listing.year, listing.month, listing.worker);
    r.orientation = QPageLayout::Portrait;
    r.bodyPoints = 9.5;
    r.cellPaddingMm = 0.7;
    r.legend = QStringLiteral("giorni festivi");
    r.columns = { { QStringLiteral("Data"), 1.6 },
        { QStringLiteral("Giorno"), 1.5 },
        { QStringLiteral("Organizzazione"), 2.6 },
        { QStringLiteral("Turno"), 2.1 },
        { QStringLiteral("Orario"), 1.9 },
        { QStringLiteral("Festivo"), 1.0, Qt::AlignCenter },
        { QStringLiteral("Nota del giorno"), 2.0 } };
    // Shifts and days away in the order of the days: a day away without shifts gets a row of its own.
    struct Line
    {
        QDate date;
        // A line without a shift must have `away` set: the row built for it below reads the
        // absence without a check.
        const WorkerShifts::Shift* shift = nullptr;
        const Absence* away = nullptr;
    };
    QVector<Line> lines;
    for (const auto& s : listing.shifts)
        lines.push_back({ s.date, &s, listing.absenceOn(s.date) });
    // Month 4 of 2026 gives 1 to 30 April: one month on is 1 May, and one day back is the last
    // day, which also settles February in leap years.
    const QDate from(listing.year, listing.month == 0 ? 1 : listing.month, 1);
    const QDate to = listing.month == 0 ? QDate(listing.year, 12, 31) : from.addMonths(1).addDays(-1);
    for (const Absence& a : listing.absences) {
        // The absence is cut to the period: one from 28 March to 3 April adds 1, 2 and 3 April to
        // an April listing. One wholly outside the period adds nothing.
        for (QDate d = std::max(a.from, from); d.isValid() && d <= std::min(a.to, to); d = d.addDays(1)) {
            // A day with a shift already shows its absence in that shift's note, so it gets no
            // second row. Two absences over the same free day do give two rows.
            const bool worked = std::any_of(listing.shifts.begin(),
                listing.shifts.end(),
                [&](const WorkerShifts::Shift& s) { return s.date == d; });
            if (!worked)
                lines.push_back({ d, nullptr, &a });
        }
    }
    // A stable sort keeps several shifts of one day in the order the listing has them.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.date < b.date; });
    // No date has month 0, so the first line of a year opens a heading. Months without lines get
    // none.
    int month = 0;
    for (const Line& line : lines) {
        if (listing.month == 0 && line.date.month() != month) {
            month = line.date.month();
            r.rows.push_back({ { period(line.date.year(), month) }, ReportRow::Style::Section });
        }
        ReportRow row;
        row.cells << shownDate(line.date) << GetWeekDay(line.date).trimmed();
        if (line.shift) {
            const auto& s = *line.shift;
            QString note = s.note;
            if (line.away)
                note = QStringLiteral("ASSENTE: %1").arg(line.away->kind)
                    + (note.isEmpty() ? QString() : QStringLiteral("; ") + note);
            row.cells << s.organisationName << DayArray::slotName(s.column) << shiftHours(s, times)
                      << (s.holiday ? QStringLiteral("sì") : QString()) << note;
            row.style = s.holiday ? ReportRow::Style::Shaded : ReportRow::Style::Normal;
        } else {
            // Five cells, as in the branch above, to fill the seven columns. The line carries no
            // holiday flag, so the row is not shaded even on a holiday.
            row.cells << QString() << QStringLiteral("Assenza") << QString() << QString() << line.away->kind;
        }
        r.rows.push_back(row);
    }
    r.emptyText = QStringLiteral("Nessun turno di %1 in %2.")
                      .arg(listing.worker, listingPeriod(listing.year, listing.month).toLower());
    r.notes << listingSummary(listing.shifts);
    if (!listing.absences.isEmpty()) {
        QStringList periods;
        for (const Absence& a : listing.absences)
            periods << a.describe();
        r.notes << QStringLiteral("Assenze: %1.").arg(periods.join(QStringLiteral("; ")));
    }
    // A year names the months that lack a card; for a single month a fixed sentence is enough.
    if (!listing.monthsWithoutCard.isEmpty()) {
        QStringList names;
        for (int m : listing.monthsWithoutCard)
            names << monthName(m);
        r.notes << (listing.month == 0
                ? QStringLiteral("Mesi senza scheda di lavoro: %1.").arg(names.join(QStringLiteral(", ")))
                : QStringLiteral("Il mese non ha una scheda di lavoro."));
    }
    r.printedAt = printedAt;
    return r;
}

} // namespace ReportLayouts
