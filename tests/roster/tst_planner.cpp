/*
 * Checks the roster planner against the program's own card check and against plain enumeration.
 * Random instances are grown from a roster known to meet the rules, then scrambled, so a plan is
 * known to exist before Planner::solve() is called. The plans go through RosterCheck with options
 * built from the same input, which keeps the two sides judging by the same absences, limits and
 * wishes. Small hand-written cases pin down single rules, and the last test tries every filling of
 * four cells to prove that the planner's cost is the least. Seeds are fixed, so a failing row can
 * be run again unchanged.
 */
#include "roster/Planner.h"
#include "roster/RosterCheck.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using Planner::Cell;

namespace {

// February 2027 has 28 days and starts on a Monday, which makes four full weeks. Loops further
// down use 28 directly and must change together with this month.
constexpr int kYear = 2027, kMonth = 2;

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// A roster of the month that meets every rule, made slot by slot from a seed: the proof that the
// instance built around it has a plan.
bool greedy(const Planner::Input& in, QRandomGenerator& rng, DayArray& wt, DayArray& wtk)
{
    // Fills the month in date order, page A before page B. There is no stepping back: if nobody
    // fits a slot the function returns false with the arrays half filled, and the caller starts
    // again with fresh ones.
    const int days = QDate(in.year, in.month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        for (char page : { 'A', 'B' }) {
            for (int column : { 1, 2, 3 }) {
                // The workers are tried in a new random order for each slot, and the first without
                // an obstacle gets it. Without the shuffle the first workers of the list would be
                // favoured and the seeds would give much the same roster.
                QVector<int> order(in.workers.size());
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), rng);
                bool placed = false;
                for (int w : order) {
                    if (Planner::obstacle(in, wt, wtk, w, { d, page, column }).isEmpty()) {
                        (page == 'A' ? wt : wtk).setText(d, column, in.workers.at(w).name);
                        placed = true;
                        break;
                    }
                }
                if (!placed)
                    return false;
            }
        }
    }
    return true;
}

// A bare staff with no absences, wishes or limits, which the tests then add. Codes start at 1
// while names go by letter, so index 0 is code 1 and TURNISTAA Nome.
Planner::Input staff(int workers)
{
    Planner::Input in;
    in.year = kYear;
    in.month = kMonth;
    in.timeLimit = 20;
    for (int w = 0; w < workers; ++w) {
        Planner::Worker k;
        k.code = w + 1;
        k.name = QStringLiteral("TURNISTA%1 Nome").arg(QChar(QLatin1Char('A' + w)));
        in.workers.push_back(k);
    }
    const QDate first(kYear, kMonth, 1);
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        // Qt counts Monday as 1, so 6 is Saturday and 7 Sunday: the 6th of February 2027 counts as
        // a Saturday, the 7th as a Sunday. Other days get -1, which matches no load.
        const int dow = first.addDays(d - 1).dayOfWeek();
        in.dayLoad[d] = dow == 6 ? Planner::Saturdays : dow == 7 ? Planner::Sundays : -1;
    }
    return in;
}

RosterCheck::Options checkOptions(const Planner::Input& in)
{
    RosterCheck::Options o;
    o.times = in.times;
    o.maxNights = in.maxNights;
    // The lambda keeps a reference to the input, so the options must not outlive it. A name that
    // belongs to no worker, or a day without absence, gives an empty string, meaning present.
    o.absenceOf = [&in](int day, const QString& cell) {
        for (const Planner::Worker& w : in.workers) {
            if (w.name.compare(cell.trimmed(), Qt::CaseInsensitive) == 0)
                return w.away.value(day);
        }
        return QString();
    };
    if (in.before)
        o.before = RosterCheck::Options::Before { in.before->at(0), in.before->at(1) };
    for (const Planner::Worker& w : in.workers)
        o.wishes.insert(w.name, w.wishes);
    return o;
}

// The findings of the check that are more than a note.
QVector<RosterProblem> hardFindings(const Planner::Input& in, const DayArray& wt, const DayArray& wtk)
{
    // Notes are dropped, so an empty result means that the roster breaks no rule, not that the
    // check had nothing to say.
    QVector<RosterProblem> out;
    for (const RosterProblem& p : RosterCheck::check(kYear, kMonth, wt, wtk, checkOptions(in))) {
        if (!p.note)
            out << p;
    }
    return out;
}

// A random instance around a roster that meets the rules: a month before, absences and hard wishes on
// days off, cells kept, limits at or above what it gives, and a start card scrambled from it.
Planner::Input instance(quint32 seed, DayArray* proof = nullptr)
{
    QRandomGenerator rng(seed);
    // Repeats until both months come out complete. The generator is not reset between attempts, so
    // each one draws new numbers, while the same seed still leads to the same final instance.
    for (;;) {
        Planner::Input in = staff(9 + int(rng.bounded(3)));
        // Copied before in.before is set, so January is built without a month behind it. February
        // is then filled with January known, and its first days respect the duties at the end of
        // the month before.
        Planner::Input january = in;
        january.month = 1;
        DayArray jwt, jwtk, wt, wtk;
        if (!greedy(january, rng, jwt, jwtk))
            continue;
        in.before = std::array<DayArray, 2> { jwt, jwtk };
        if (!greedy(in, rng, wt, wtk))
            continue;
        const int days = QDate(kYear, kMonth, 1).daysInMonth();
        for (int w = 0; w < in.workers.size(); ++w) {
            Planner::Worker& k = in.workers[w];
            // Counts what the proof roster gives this worker, along with the days worked. The
            // absences and limits drawn below are measured against these figures so that the proof
            // stays valid.
            int shifts = 0, nights = 0;
            QSet<int> busy;
            for (int d = 1; d <= days; ++d) {
                for (char page : { 'A', 'B' }) {
                    for (int column : { 1, 2, 3 }) {
                        if ((page == 'A' ? wt : wtk).text(d, column) == k.name) {
                            ++shifts;
                            nights += column == 3;
                            busy.insert(d);
                        }
                    }
                }
            }
            // Only days off in the proof can become an absence or a wish. One draw in ten gives
            // each of absence, unavailable and prefer free, and the last is a preference that the
            // planner may override at a cost.
            for (int d = 1; d <= days; ++d) {
                if (busy.contains(d))
                    continue;
                const quint32 roll = rng.bounded(10);
                if (roll == 0)
                    k.away.insert(d, QStringLiteral("Ferie dal %1").arg(d));
                else if (roll == 1)
                    k.wishes.unavailable.insert(d, QString());
                else if (roll == 2)
                    k.wishes.preferFree.insert(d);
            }
            // A third of the workers get a limit equal to their shifts in the proof or one above:
            // 14 shifts give 14 or 15. A result of 0 means no limit, which the proof meets as
            // well.
            if (rng.bounded(3) == 0)
                k.maxShifts = shifts + int(rng.bounded(2));
            if (rng.bounded(3) == 0)
                k.maxNights = nights;
            for (int o = 0; o < 2; ++o)
                k.ledger[o] = { int(rng.bounded(8)), int(rng.bounded(4)), int(rng.bounded(4)), int(rng.bounded(2)) };
        }
        // The proof is handed out before the scrambling, so a caller can go back to a roster that
        // meets the rules.
        if (proof) {
            proof[0] = wt;
            proof[1] = wtk;
        }
        in.wt = wt;
        in.wtk = wtk;
        for (int d = 1; d <= days; ++d) {
            for (char page : { 'A', 'B' }) {
                for (int column : { 1, 2, 3 }) {
                    // Of eight equal draws one keeps the cell, one empties it, one puts in a
                    // random worker and five leave it alone. A cell gets a single draw, so a kept
                    // cell still holds the name from the proof and cannot make the instance
                    // unsolvable.
                    const quint32 roll = rng.bounded(8);
                    DayArray& a = page == 'A' ? in.wt : in.wtk;
                    if (roll == 0)
                        in.fixed.insert({ d, page, column });
                    else if (roll == 1)
                        a.setText(d, column, QString());
                    else if (roll == 2)
                        a.setText(d, column, in.workers.at(int(rng.bounded(in.workers.size()))).name);
                }
            }
        }
        return in;
    }
}

} // namespace

class TestPlanner : public QObject
{
    Q_OBJECT

private slots:
    // The solver's libraries come in with the first plan, not with the program: most commands never
    // plan. First of the tests, so that no plan came before it.
    void theSolverComesWithTheFirstPlan()
    {
        // Linux lists the files mapped into the process in /proc/self/maps, so the solver
        // library's name appears there only once it is loaded.
        const auto loaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libCbcSolver");
        };
        QVERIFY(!loaded());
        Planner::Input in = staff(2);
        in.wt.setText(1, 1, in.workers.at(0).name);
        // What counts is that the solver ran without failure. Whether two workers can make a plan
        // is of no interest, so ok() is not asked.
        const Planner::Result plan = Planner::solve(in);
        QVERIFY2(plan.failure.isEmpty(), qPrintable(plan.failure));
        QVERIFY(loaded());
    }

    void feasibleInstances_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : { 1u, 7u, 42u, 2027u })
            QTest::addRow("seme %u", seed) << seed;
    }

    // Whatever the start card holds, the plan meets every rule of the card check and keeps what the
    // user keeps.
    void feasibleInstances()
    {
        QFETCH(quint32, seed);
        const Planner::Input in = instance(seed);
        const Planner::Result plan = Planner::solve(in);
        QVERIFY2(plan.ok(), qPrintable(QStringLiteral("stato %1").arg(int(plan.status))));
        const QVector<RosterProblem> problems = hardFindings(in, plan.wt, plan.wtk);
        for (const RosterProblem& p : problems)
            qWarning("%d %c %d %s: %s", p.day, p.page, p.column, qPrintable(p.worker), qPrintable(p.problem));
        QVERIFY(problems.isEmpty());
        // Kept cells are compared with the start card by their text, so they must come back
        // unchanged even where a different name would lower the cost.
        for (const Cell& c : in.fixed)
            QCOMPARE((c.page == 'A' ? plan.wt : plan.wtk).text(c.day, c.column),
                (c.page == 'A' ? in.wt : in.wtk).text(c.day, c.column));
        for (const Planner::Worker& w : in.workers) {
            int shifts = 0, nights = 0;
            for (int d = 1; d <= 28; ++d) {
                for (char page : { 'A', 'B' }) {
                    for (int column : Planner::kColumns) {
                        if ((page == 'A' ? plan.wt : plan.wtk).text(d, column) != w.name)
                            continue;
                        QVERIFY2(!w.wishes.unavailable.contains(d), qPrintable(w.name));
                        ++shifts;
                        nights += column == 3;
                    }
                }
            }
            // Zero stands for no limit, so it must be let through before the count is compared. A
            // plain comparison would fail any worker without a limit.
            QVERIFY(w.maxShifts == 0 || shifts <= w.maxShifts);
            QVERIFY(w.maxNights == 0 || nights <= w.maxNights);
        }
        // Determinism: the same input, the same roster.
        const Planner::Result again = Planner::solve(in);
        QVERIFY(again.wt == plan.wt && again.wtk == plan.wtk);
    }

    // Small months with every cell kept but a few: what the planner makes of each case.
    void smallCases_data()
    {
        QTest::addColumn<QStringList>("setup");
        // "day page column worker", or "scoperto day page column"; rosters of the same cost as
        // alternatives between '|'.
        QTest::addColumn<QString>("expected");
        // Statements: "open d p c [w]" a free cell holding worker w at the start, "away w d",
        // "unavailable w d", "before d p c w" a duty of January, "kept d p c w", "limit w n".
        QTest::newRow("collisione di due schemi")
            << words({ "open 3 A 1 0", "open 3 B 1 0", "away 2 3" }) << QStringLiteral("3 B 1 1|3 A 1 1");
        // Worker 0 is away on the 5th and worker 1 unavailable, so the night can only go to worker
        // 2, although the start card has worker 0 in it.
        QTest::newRow("assenza con un solo libero")
            << words({ "open 5 A 3 0", "away 0 5", "unavailable 1 5" }) << QStringLiteral("5 A 3 2");
        // Worker 0 did the night of 31 January, which rules out the morning of 1 February, and
        // worker 1 is away. Worker 2 is left, but only if the planner looks at the month before.
        QTest::newRow("notte l'ultimo giorno del mese prima")
            << words({ "before 31 B 3 0", "open 1 A 1 0", "away 1 1" }) << QStringLiteral("1 A 1 2");
        // The kept shift on the 2nd already uses up worker 0's limit of one. With worker 1 away on
        // the 10th, the open cell must go to worker 2.
        QTest::newRow("limite raggiunto")
            << words({ "kept 2 A 2 0", "limit 0 1", "open 10 A 1 0", "away 1 10" }) << QStringLiteral("10 A 1 2");
        QTest::newRow("giorno impossibile")
            << words({ "open 12 A 1", "away 0 12", "away 1 12", "away 2 12" }) << QStringLiteral("scoperto 12 A 1");
    }
    void smallCases()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, expected);
        Planner::Input in = staff(3);
        QSet<Cell> open;
        DayArray january[2];
        for (const QString& statement : setup) {
            const QStringList w = statement.split(QLatin1Char(' '));
            const auto name = [&](int at) { return in.workers.at(w.at(at).toInt()).name; };
            // Statements of four or more words name a cell in words 1 to 3: "open 3 A 1 0" gives
            // day 3, page A, column 1. Shorter ones such as "away 2 3" get a default cell, and
            // their branches do not use it.
            const Cell c
                = w.size() >= 4 ? Cell { w.at(1).toInt(), w.at(2).at(0).toLatin1(), w.at(3).toInt() } : Cell {};
            DayArray& page = c.page == 'A' ? in.wt : in.wtk;
            if (w.first() == QLatin1String("open")) {
                open.insert(c);
                if (w.size() > 4)
                    page.setText(c.day, c.column, name(4));
            } else if (w.first() == QLatin1String("kept")) {
                page.setText(c.day, c.column, name(4));
            } else if (w.first() == QLatin1String("before")) {
                january[c.page == 'A' ? 0 : 1].setText(c.day, c.column, name(4));
            } else if (w.first() == QLatin1String("away")) {
                in.workers[w.at(1).toInt()].away.insert(w.at(2).toInt(), QStringLiteral("Ferie"));
            } else if (w.first() == QLatin1String("unavailable")) {
                in.workers[w.at(1).toInt()].wishes.unavailable.insert(w.at(2).toInt(), QString());
            } else if (w.first() == QLatin1String("limit")) {
                in.workers[w.at(1).toInt()].maxShifts = w.at(2).toInt();
            }
        }
        in.before = std::array<DayArray, 2> { january[0], january[1] };
        // Whatever was not opened is kept, blank cells included. The planner is left with the one
        // or two open cells, so the outcome can be worked out by hand.
        for (int d = 1; d <= 28; ++d) {
            for (char page : { 'A', 'B' }) {
                for (int column : Planner::kColumns) {
                    if (!open.contains(Cell { d, page, column }))
                        in.fixed.insert({ d, page, column });
                }
            }
        }
        const Planner::Result plan = Planner::solve(in);
        const QStringList e = expected.split(QLatin1Char(' '));
        if (e.first() == QLatin1String("scoperto")) {
            QCOMPARE(plan.status, Planner::Result::Status::Infeasible);
            QCOMPARE(plan.uncovered.size(), 1);
            QCOMPARE(
                plan.uncovered.first().cell, (Cell { e.at(1).toInt(), e.at(2).at(0).toLatin1(), e.at(3).toInt() }));
            for (const auto& [who, why] : plan.uncovered.first().reasons)
                QCOMPARE(why, QStringLiteral("Assente: Ferie"));
            return;
        }
        QVERIFY(plan.ok());
        bool met = false;
        QStringList got;
        // One matching alternative is enough. In the first case worker 0 stands on both pages on
        // day 3 and worker 2 is away, so worker 1 must take one of the two, and either costs the
        // same. The names found are gathered for the failure message.
        for (const QString& alternative : expected.split(QLatin1Char('|'))) {
            const QStringList a = alternative.split(QLatin1Char(' '));
            const DayArray& page = a.at(1) == QLatin1String("A") ? plan.wt : plan.wtk;
            got << page.text(a.at(0).toInt(), a.at(2).toInt());
            met = met || got.last() == in.workers.at(a.at(3).toInt()).name;
        }
        QVERIFY2(met, qPrintable(got.join(QLatin1String(", "))));
        for (const RosterProblem& p : hardFindings(in, plan.wt, plan.wtk))
            QVERIFY2(p.worker.isEmpty(), qPrintable(p.problem)); // only the slots left empty by choice
    }

    // A day on which everybody is away: nothing planned, and each slot of it said why.
    void impossibleDay()
    {
        // Wishes for the 10th are removed and any absence there is replaced, so each worker has
        // exactly one reason to refuse. Otherwise the texts compared below could differ from
        // worker to worker.
        Planner::Input in = instance(5);
        for (Planner::Worker& w : in.workers) {
            w.wishes.unavailable.remove(10);
            w.away.insert(10, QStringLiteral("Malattia"));
        }
        const Planner::Result plan = Planner::solve(in);
        QCOMPARE(plan.status, Planner::Result::Status::Infeasible);
        QVERIFY(plan.changes.isEmpty());
        QVERIFY(plan.wt == in.wt);
        // Two pages of three columns give six slots, and each must list a reason for every worker.
        // The start card comes back as it was, with no half-made plan in it.
        QCOMPARE(plan.uncovered.size(), 6);
        for (const Planner::Uncovered& u : plan.uncovered) {
            QCOMPARE(u.cell.day, 10);
            QCOMPARE(u.reasons.size(), in.workers.size());
            for (const auto& [name, why] : u.reasons)
                QCOMPARE(why, QStringLiteral("Assente: Malattia"));
        }
    }

    // On a month with only a few open cells the objective is the least of every possible choice.
    void tinyEqualsExhaustive_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : { 3u, 11u, 19u })
            QTest::addRow("seme %u", seed) << seed;
    }
    void tinyEqualsExhaustive()
    {
        QFETCH(quint32, seed);
        DayArray proof[2];
        Planner::Input in = instance(seed, proof);
        // Goes back to the unscrambled proof and drops its kept cells. All cells but the open ones
        // will be fixed, so they have to form a valid roster, or no choice would be allowed.
        in.wt = proof[0];
        in.wtk = proof[1];
        in.fixed.clear();
        QRandomGenerator rng(seed);
        QVector<Cell> open;
        const int from = 8 + int(rng.bounded(10));
        for (int d = from; d <= from + 1; ++d)
            for (int column : { 1, 2, 3 })
                open << Cell { d, 'A', column };
        // Of the six cells listed the first four stay: with from = 8 these are the three of day 8
        // and the first of day 9. All are on page A, so cost and allowed need only a varying wt
        // and read page B from the input.
        open.resize(4);
        for (int d = 1; d <= 28; ++d) {
            for (char page : { 'A', 'B' }) {
                for (int column : Planner::kColumns) {
                    if (!open.contains(Cell { d, page, column }))
                        in.fixed.insert({ d, page, column });
                }
            }
        }
        // A scrambled start on the open cells, so that changes cost.
        for (const Cell& c : open)
            in.wt.setText(c.day, c.column, in.workers.at(int(rng.bounded(in.workers.size()))).name);
        const Planner::Result plan = Planner::solve(in);
        QVERIFY(plan.ok());

        // Every choice of the open cells, judged by the card check and priced by hand.
        const auto cost = [&](const DayArray& wt) {
            double total = 0;
            for (const Cell& c : open)
                total += wt.text(c.day, c.column) != in.wt.text(c.day, c.column) ? in.weights.change : 0;
            // For each page and load the price is the gap between the most and the least loaded
            // worker, counted on top of the ledger. If the highest count is 5 and the lowest 3,
            // the balance weight is charged twice.
            for (int o = 0; o < 2; ++o) {
                for (int load = 0; load < Planner::Loads; ++load) {
                    int hi = INT_MIN, lo = INT_MAX;
                    for (const Planner::Worker& w : in.workers) {
                        int n = w.ledger.at(o).at(load);
                        for (int d = 1; d <= 28; ++d) {
                            for (int column : Planner::kColumns) {
                                if ((o == 0 ? wt : in.wtk).text(d, column) != w.name)
                                    continue;
                                // The night load counts column 3 on any day, the others count
                                // shifts on days of their kind. A Saturday night therefore adds
                                // one to Nights and one to Saturdays.
                                n += load == Planner::Nights ? column == 3 : in.dayLoad.at(d) == load;
                            }
                        }
                        hi = std::max(hi, n);
                        lo = std::min(lo, n);
                    }
                    total += in.weights.balance * (hi - lo);
                }
            }
            for (const Planner::Worker& w : in.workers) {
                for (int d = 1; d <= 28; ++d) {
                    // A preferred free day is charged once however many slots the worker has on
                    // it, hence a flag and not a sum.
                    bool works = false;
                    for (int column : Planner::kColumns)
                        works = works || wt.text(d, column) == w.name || in.wtk.text(d, column) == w.name;
                    total += works && w.wishes.preferFree.contains(d) ? in.weights.wish : 0;
                }
            }
            return total;
        };
        // Unavailable days and the worker's own limits are tested here besides the card check, so
        // a choice enters the comparison only if it meets those demands too.
        const auto allowed = [&](const DayArray& wt) {
            if (!hardFindings(in, wt, in.wtk).isEmpty())
                return false;
            for (const Planner::Worker& w : in.workers) {
                int shifts = 0, nights = 0;
                for (int d = 1; d <= 28; ++d) {
                    for (int column : Planner::kColumns) {
                        // The cast gives both entries the same type. in is not const here, so
                        // &in.wtk alone would be a plain DayArray pointer and the list's type
                        // could not be deduced.
                        for (const DayArray* a : { &wt, static_cast<const DayArray*>(&in.wtk) }) {
                            if (a->text(d, column) == w.name) {
                                if (w.wishes.unavailable.contains(d))
                                    return false;
                                ++shifts;
                                nights += column == 3;
                            }
                        }
                    }
                }
                if ((w.maxShifts && shifts > w.maxShifts) || (w.maxNights && nights > w.maxNights))
                    return false;
            }
            return true;
        };
        double best = 1e18;
        // One worker index per open cell, counted up like the digits of a number. With 9 workers,
        // 8,0,0,0 is followed by 0,1,0,0, and all 6561 fillings are visited before the carry runs
        // past the last cell and ends the loop.
        QVector<int> pick(open.size(), 0);
        for (;;) {
            DayArray wt = in.wt;
            for (int i = 0; i < open.size(); ++i)
                wt.setText(open.at(i).day, open.at(i).column, in.workers.at(pick.at(i)).name);
            if (allowed(wt))
                best = std::min(best, cost(wt));
            int i = 0;
            while (i < open.size() && ++pick[i] == in.workers.size())
                pick[i++] = 0;
            if (i == open.size())
                break;
        }
        // Still 1e18 would mean that no filling was allowed, and the comparison with the plan
        // would prove nothing. The proof roster is itself one of the fillings, so one must pass.
        QVERIFY(best < 1e18);
        QCOMPARE(plan.status, Planner::Result::Status::Optimal);
        QCOMPARE(cost(plan.wt), best);
        // The planner's own figure must agree with the hand-made cost too, not just its roster.
        // The small tolerance allows for rounding in the solver's floating point sums.
        QVERIFY(qAbs(plan.objective - best) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestPlanner)
#include "tst_planner.moc"
