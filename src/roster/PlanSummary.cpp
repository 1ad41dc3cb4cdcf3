/*
 * Boils a card down to the figures a preview compares. `of` takes the two pages apart from the
 * input, so one input can measure the card both before and after a plan. It runs the card check
 * with `checkOptions`, then walks the month once to add each duty to the worker's ledger and to
 * note his working days and kinds, from which the spreads and the wishes met are read.
 */
#include "roster/PlanSummary.h"

#include "roster/WorkerShifts.h"

#include <QDate>

#include <algorithm>
#include <climits>

namespace PlanSummary {

RosterCheck::Options checkOptions(const Planner::Input& input)
{
    RosterCheck::Options o;
    o.times = input.times;
    o.maxNights = input.maxNights;
    o.organisations = input.organisations;
    const QVector<Planner::Worker> workers = input.workers;
    // The callback holds its own copy of the staff, since the options may be used after the input
    // is gone.
    o.absenceOf = [workers](int day, const QString& cell) {
        for (const Planner::Worker& w : workers) {
            if (WorkerShifts::sameWorker(w.name, cell))
                return w.away.value(day);
        }
        return QString();
    };
    if (input.before)
        o.before = RosterCheck::Options::Before { input.before->at(0), input.before->at(1) };
    return o;
}

Figures of(const Planner::Input& input, const DayArray& wt, const DayArray& wtk)
{
    Figures f;
    f.findings = int(RosterCheck::check(input.year, input.month, wt, wtk, checkOptions(input)).size());
    const QDate first(input.year, input.month, 1);
    const int days = first.isValid() ? first.daysInMonth() : 0;
    const int workers = int(input.workers.size());
    // Gives the first worker matching the cell, or -1 for a blank or unknown name, which the count
    // then skips.
    const auto named = [&](const QString& cell) {
        for (int i = 0; i < workers; ++i)
            if (!cell.trimmed().isEmpty() && WorkerShifts::sameWorker(input.workers.at(i).name, cell))
                return i;
        return -1;
    };
    // load[o][worker][kind], from the ledger of the months before.
    std::array<QVector<std::array<int, Planner::Loads>>, 2> load;
    for (int o = 0; o < 2; ++o)
        for (const Planner::Worker& w : input.workers)
            load[o].push_back(w.ledger[o]);
    QVector<QSet<int>> working(workers); // days with a duty
    QVector<QSet<int>> kinds(workers); // day * 4 + ShiftTimes::Kind
    for (int d = 1; d <= days; ++d) {
        for (int o = 0; o < 2; ++o) {
            const DayArray& a = o == 0 ? wt : wtk;
            for (int column : Planner::kColumns) {
                const int i = named(a.text(d, column));
                if (i < 0)
                    continue;
                working[i].insert(d);
                ShiftTimes::Kind kind {};
                // Day and kind share one number: day 5 with kind 2 is 22, the form the wishes are
                // looked up in below.
                if (ShiftTimes::kindOfColumn(column, kind))
                    kinds[i].insert(d * 4 + int(kind));
                if (column == DayArray::NightGuard)
                    ++load[o][i][Planner::Nights];
                // A night on a Sunday counts twice, once as a night and once here. The test leaves
                // out -1 (an ordinary day) and Nights, already counted above.
                if (const int l = input.dayLoad.at(d); l > Planner::Nights && l < Planner::Loads)
                    ++load[o][i][l];
            }
        }
    }
    for (int o = 0; o < 2; ++o) {
        for (int l = 0; l < Planner::Loads; ++l) {
            int most = INT_MIN, least = INT_MAX;
            for (int i = 0; i < workers; ++i) {
                if (!input.workers.at(i).organisations[std::size_t(o)])
                    continue;
                most = std::max(most, load[o][i][l]);
                least = std::min(least, load[o][i][l]);
            }
            // Counts 5, 3 and 2 give 3. With nobody allowed there `most` stays below `least`, and
            // 0 also avoids subtracting the two extremes.
            f.spread[o][l] = most >= least ? most - least : 0;
        }
    }
    for (int i = 0; i < workers; ++i) {
        const Planner::Worker& w = input.workers.at(i);
        for (int d : w.wishes.preferFree) {
            ++f.wishes;
            // A free day is met when he has no duty on either page that day.
            f.wishesMet += working[i].contains(d) ? 0 : 1;
        }
        for (auto it = w.wishes.preferKind.cbegin(); it != w.wishes.preferKind.cend(); ++it) {
            ++f.wishes;
            f.wishesMet += kinds[i].contains(it.key() * 4 + it.value()) ? 1 : 0;
        }
    }
    return f;
}

QString spreadText(const std::array<int, Planner::Loads>& spread)
{
    return QStringLiteral("%1/%2/%3/%4").arg(spread[0]).arg(spread[1]).arg(spread[2]).arg(spread[3]);
}

} // namespace PlanSummary
