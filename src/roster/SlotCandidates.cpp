/*
 * Tells whether a worker could take one slot of a card, and if not, why. Absence is tested first,
 * then his other shifts on the day before, the same day and the day after, at both organisations.
 * An overlap settles the answer at once; otherwise the closest shift that leaves too little rest
 * is kept until the search ends. The resulting Mark carries the reason, and its suffix gives the
 * short form to put after a name.
 */
#include "roster/SlotCandidates.h"

#include "common/DayArray.h"
#include "roster/RosterCheck.h"

#include <QLocale>

#include <algorithm>

namespace {
// Whole hours go without a decimal, others with one, in the user's locale: 36000 seconds give 10,
// 37800 give 10.5 or 10,5.
QString hours(qint64 seconds) { return QLocale().toString(double(seconds) / 3600.0, 'f', seconds % 3600 == 0 ? 0 : 1); }
} // namespace

namespace SlotCandidates {

QString Mark::suffix() const
{
    switch (kind) {
    case Kind::Absent:
        return QStringLiteral(" (assente)");
    case Kind::Busy:
        return QStringLiteral(" (già in turno)");
    case Kind::Resting:
        return QStringLiteral(" (a riposo)");
    case Kind::Free:
        break;
    }
    return {};
}

// Gives a default Mark when the name is empty, when the slot has no valid period or when nothing
// stands in the way. The absence is the one held by the card, so it must already be that of this
// worker and day.
Mark of(const Card& card, char page, int day, int column, const QString& worker)
{
    const QString name = worker.trimmed();
    if (name.isEmpty())
        return {};
    if (!card.absence.isEmpty())
        return { Mark::Kind::Absent, QStringLiteral("Assente: %1").arg(card.absence) };
    const QDate date(card.year, card.month, day);
    const int organisation = page == 'B' ? 2 : 1;
    const ShiftTimes::Period slot = card.times.slotPeriod(date, organisation, column);
    if (!slot.isValid())
        return {};
    Mark nearest;
    // Starts at the minimum rest, so a gap of exactly 11 hours passes and one below it makes a
    // mark.
    qint64 shortest = qint64(RosterCheck::kMinRestHours) * 3600;
    // The shifts of the day before, the day and the day after can come within 11 hours of the slot;
    // the day before the 1st is the last of the month before, from its card.
    for (const QDate& on : { date.addDays(-1), date, date.addDays(1) }) {
        const bool before = on < QDate(card.year, card.month, 1);
        // From the last day of the month the day after falls outside the card, and its day number
        // 1 would read the wrong row.
        if (!before && on.month() != card.month)
            continue;
        const int d = on.day();
        for (int org = 1; org <= 2; ++org) {
            const DayArray* array
                = before ? (org == 1 ? card.beforeWt : card.beforeWtk) : (org == 1 ? card.wt : card.wtk);
            if (!array)
                continue;
            for (int c : DayArray::SlotColumns) {
                // The worker may already stand in the slot being asked about, and would otherwise
                // overlap himself.
                if (on == date && org == organisation && c == column)
                    continue;
                if (array->text(d, c).trimmed().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                const ShiftTimes::Period other = card.times.slotPeriod(on, org, c);
                if (!other.isValid())
                    continue;
                const QString what = QStringLiteral("%1 del %2 (%3)")
                                         .arg(DayArray::slotName(c),
                                             on.toString(QStringLiteral("dd-MM-yyyy")),
                                             card.organisations[std::size_t(org - 1)]);
                // Strict on both sides: 08-14 and 14-20 touch without overlapping and go on to the
                // next test.
                if (other.start < slot.end && slot.start < other.end)
                    return { Mark::Kind::Busy, QStringLiteral("Già in turno: %1").arg(what) };
                if (other.end == slot.start || slot.end == other.start) {
                    // Shifts that touch are one stretch of work: too long a stretch leaves no rest in 24 hours.
                    const QDateTime from = std::min(other.start, slot.start);
                    const QDateTime to = std::max(other.end, slot.end);
                    // The limit is 24 - 11 = 13 hours: 08-14 with 14-20 makes 12 and passes, 14-20
                    // with 20-08 makes 18 and does not. Setting shortest to 0 keeps this mark, as
                    // no later gap can be smaller.
                    if (from.secsTo(to) > qint64(24 - RosterCheck::kMinRestHours) * 3600 && shortest > 0) {
                        shortest = 0;
                        nearest = { Mark::Kind::Resting,
                            QStringLiteral("A riposo: %1, di seguito sarebbero %2 ore di lavoro")
                                .arg(what, hours(from.secsTo(to))) };
                    }
                    continue;
                }
                // Overlapping and touching shifts are gone by now, so one of the two ends before
                // the other starts and the gap is above zero.
                const qint64 rest
                    = other.end <= slot.start ? other.end.secsTo(slot.start) : slot.end.secsTo(other.start);
                if (rest < shortest) {
                    shortest = rest;
                    nearest = { Mark::Kind::Resting,
                        QStringLiteral("A riposo: %1, solo %2 ore di riposo (almeno %3)")
                            .arg(what, hours(rest))
                            .arg(RosterCheck::kMinRestHours) };
                }
            }
        }
    }
    return nearest;
}

} // namespace SlotCandidates
