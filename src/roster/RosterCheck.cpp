/*
 * Looks through a month card for things worth telling the user and returns them as a sorted list,
 * without changing the card. The overload taking a Workcard gathers shift times, night limit,
 * organisation names and absences into Options, then hands over to the one working on plain
 * arrays. That one first walks the cells, reporting empty guard slots and absences on the spot and
 * grouping the dated duties by worker. It then goes through the duties of each worker in order of
 * start, for overlaps, rest and nights in a row.
 */
#include "roster/RosterCheck.h"

#include "infobase/Record.h"
#include "roster/Workcard.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace RosterCheck {

namespace {

// The columns that are shifts; the note (4) and the holiday flag (5) name no worker.
constexpr int kDutyColumns[] = { 1, 2, 3, 6, 7 };
constexpr int kNightColumn = 3;
// Two duties that touch make one stretch of work; past this length the 24 hours around it cannot
// hold 11 of rest.
constexpr qint64 kLongestStretch = (24 - kMinRestHours) * 3600;

struct Duty
{
    ShiftTimes::Period period;
    int day = 0;
    char page = 'A';
    int column = 0;
    QString name; // as the card has it
};

bool isGuard(int column) { return column >= 1 && column <= 3; }

// Rounds down to whole minutes and treats a negative length as zero: 5400 seconds give "1 ora e 30
// minuti", 39600 give "11 ore".
QString duration(qint64 seconds)
{
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    const qint64 h = minutes / 60, m = minutes % 60;
    const QString hours = h == 1 ? QStringLiteral("1 ora") : QStringLiteral("%1 ore").arg(h);
    return m == 0 ? hours : QStringLiteral("%1 e %2 minuti").arg(hours).arg(m);
}

} // namespace

QString maxNightsField() { return QStringLiteral("maxnotti"); }

int maxNights(const Record& gmemory)
{
    // The field is looked up in the definition first, so a record whose table lacks it gives the
    // default as well.
    if (gmemory.isNull() || gmemory.def()->fieldIndex(maxNightsField()) < 0)
        return kDefaultMaxNights;
    const qint64 n = gmemory.integer(maxNightsField());
    return n >= 1 && n <= 31 ? int(n) : kDefaultMaxNights;
}

QString slotName(int column)
{
    switch (column) {
    case 1:
        return QStringLiteral("Mattino Guardia");
    case 2:
        return QStringLiteral("Pomeriggio Guardia");
    case 3:
        return QStringLiteral("Notte Guardia");
    case 6:
        return QStringLiteral("Mattino Servizio");
    case 7:
        return QStringLiteral("Pomeriggio Servizio");
    default:
        return {};
    }
}

QVector<RosterProblem> check(int year, int month, const DayArray& wt, const DayArray& wtk, const Options& options)
{
    QVector<RosterProblem> problems;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return problems;
    const int days = first.daysInMonth();
    const int allowedNights = options.maxNights >= 1 ? options.maxNights : kDefaultMaxNights;
    const auto orgName = [&](char page) { return options.organisations.at(page == 'A' ? 0 : 1); };
    const auto describe = [&](const Duty& d) {
        return QStringLiteral("%1 di %2 del %3")
            .arg(slotName(d.column), orgName(d.page), first.addDays(d.day - 1).toString(QStringLiteral("dd-MM")));
    };
    const auto add = [&](const Duty& d, const QString& what) {
        problems.push_back({ d.day, d.page, d.column, d.name, what });
    };

    // Every duty of the month, by worker: the card names workers by their display name.
    QHash<QString, QVector<Duty>> byWorker;
    for (int day = 1; day <= days; ++day) {
        const QDate date = first.addDays(day - 1);
        for (char page : { 'A', 'B' }) {
            const DayArray& array = page == 'A' ? wt : wtk;
            for (int column : kDutyColumns) {
                const QString name = array.text(day, column).trimmed();
                // Built before the name is tested, because an empty guard slot is reported through
                // the same Duty.
                Duty duty { options.times.slotPeriod(date, page == 'A' ? 1 : 2, column), day, page, column, name };
                if (name.isEmpty()) {
                    if (isGuard(column))
                        add(duty, QStringLiteral("Turno di guardia scoperto"));
                    continue;
                }
                // The function is optional: without one the absence check is skipped.
                if (options.absenceOf) {
                    if (const QString away = options.absenceOf(day, name); !away.isEmpty())
                        add(duty, QStringLiteral("Turnista assente: %1").arg(away));
                }
                // The upper-case key brings together cells that differ only in case, on both
                // pages; the Duty keeps the spelling of the card.
                if (duty.period.isValid())
                    byWorker[name.toUpper()].push_back(duty);
            }
        }
    }

    // Sorting by start is what the overlap, rest and night checks below rely on. Equal starts keep
    // the order of the walk: day, page, column.
    for (QVector<Duty>& duties : byWorker) {
        std::stable_sort(
            duties.begin(), duties.end(), [](const Duty& a, const Duty& b) { return a.period.start < b.period.start; });
        // Two slots at once.
        for (int i = 0; i < duties.size(); ++i) {
            // The scan for one duty stops at the first that starts at or after its end. Shifts
            // that merely touch, 08-14 and 14-20, are therefore no overlap.
            for (int j = i + 1; j < duties.size() && duties.at(j).period.start < duties.at(i).period.end; ++j)
                add(duties.at(j), QStringLiteral("Orario sovrapposto a %1").arg(describe(duties.at(i))));
        }
        // Rest between stretches of work, and stretches too long to leave 11 hours in 24.
        QDateTime stretchStart = duties.first().period.start, stretchEnd = duties.first().period.end;
        for (int i = 1; i < duties.size(); ++i) {
            const Duty& d = duties.at(i);
            if (d.period.start < stretchEnd) { // overlapping: told above
                stretchEnd = std::max(stretchEnd, d.period.end);
                continue;
            }
            if (d.period.start == stretchEnd) {
                stretchEnd = d.period.end;
                if (const qint64 length = stretchStart.secsTo(stretchEnd); length > kLongestStretch)
                    add(d,
                        QStringLiteral("%1 di servizio di fila dopo %2: meno di %3 ore di riposo nelle 24 ore")
                            .arg(duration(length), describe(duties.at(i - 1)))
                            .arg(kMinRestHours));
                continue;
            }
            // A real gap: a night that ends at 08:00 followed by an afternoon at 14:00 the same
            // day gives 6 hours of rest, under the 11 required. Either way a new stretch begins
            // here.
            if (const qint64 rest = stretchEnd.secsTo(d.period.start); rest < kMinRestHours * 3600)
                add(d,
                    QStringLiteral("Riposo di %1 dopo %2 (almeno %3 ore)")
                        .arg(duration(rest), describe(duties.at(i - 1)))
                        .arg(kMinRestHours));
            stretchStart = d.period.start;
            stretchEnd = d.period.end;
        }
        // Nights in a row, at either organisation.
        int run = 0, lastNight = -1;
        for (const Duty& d : std::as_const(duties)) {
            // A night held at both organisations on the same day counts once.
            if (d.column != kNightColumn || d.day == lastNight)
                continue;
            run = d.day == lastNight + 1 ? run + 1 : 1;
            lastNight = d.day;
            // Every night past the limit is reported: with a limit of 3, nights on the 4th to the
            // 8th give one problem on the 7th and another on the 8th.
            if (run > allowedNights)
                add(d, QStringLiteral("%1 notti di fila (al massimo %2)").arg(run).arg(allowedNights));
        }
    }

    // The hash yields workers in no fixed order, so the list is put in card order here. Being
    // stable, the sort keeps several problems of one cell in the order they were found.
    std::stable_sort(problems.begin(), problems.end(), [](const RosterProblem& a, const RosterProblem& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.page != b.page)
            return a.page < b.page;
        return a.column < b.column;
    });
    return problems;
}

QVector<RosterProblem> check(const Workcard& card, const Record& gmemory)
{
    Options o;
    o.times = ShiftTimes::fromOptions(gmemory);
    o.maxNights = maxNights(gmemory);
    if (!gmemory.isNull()) {
        for (int i = 0; i < 2; ++i) {
            const QString name = gmemory.trimmed(i == 0 ? QStringLiteral("orga") : QStringLiteral("orga01"));
            if (!name.isEmpty())
                o.organisations[i] = name;
        }
    }
    // Holds the card by reference, which is enough because the options do not outlive this call.
    o.absenceOf = [&card](int day, const QString& cell) { return card.absenceOf(day, cell); };
    return check(card.year(), card.month(), card.days('A'), card.days('B'), o);
}

} // namespace RosterCheck
