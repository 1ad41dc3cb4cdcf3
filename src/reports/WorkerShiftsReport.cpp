#include "reports/WorkerShiftsReport.h"

#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "reports/ReportLayouts.h"

namespace ReportLayouts {

QString listingPeriod(int year, int month)
{
    return month == 0 ? QStringLiteral("Anno %1").arg(year) : period(year, month);
}

QString shiftHours(const WorkerShifts::Shift& shift, const ShiftTimes& times)
{
    ShiftTimes::Kind kind;
    if (!ShiftTimes::kindOfColumn(shift.column, kind))
        return {};
    return ShiftTimes::shown(times.start(shift.organisation, kind)) + QLatin1Char('-')
        + ShiftTimes::shown(times.end(shift.organisation, kind));
}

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
    int month = 0;
    for (const auto& s : listing.shifts) {
        if (listing.month == 0 && s.date.month() != month) {
            month = s.date.month();
            r.rows.push_back({ { period(s.date.year(), month) }, ReportRow::Style::Section });
        }
        ReportRow row;
        row.cells << shownDate(s.date) << GetWeekDay(s.date).trimmed() << s.organisationName
                  << WorkerShifts::shiftName(s.column) << shiftHours(s, times)
                  << (s.holiday ? QStringLiteral("sì") : QString()) << s.note;
        row.style = s.holiday ? ReportRow::Style::Shaded : ReportRow::Style::Normal;
        r.rows.push_back(row);
    }
    r.emptyText = QStringLiteral("Nessun turno di %1 in %2.")
                      .arg(listing.worker, listingPeriod(listing.year, listing.month).toLower());
    r.notes << listingSummary(listing.shifts);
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
