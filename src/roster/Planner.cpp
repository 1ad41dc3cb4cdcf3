/*
 * Plans a month of duties as a whole-number problem for the CBC solver, with one yes/no column for
 * each worker and slot he may take, and costs for changes, uneven loads and wishes. `Model` sorts
 * out once what is fixed and who may take what. `solve` then builds the problem, solves it and
 * holds the roster against WorkRules, turning each refusal into a cut for the next round. When no
 * roster exists, a relaxed problem leaves slots empty at a high price and `obstacle` says why for
 * each worker. `candidates` ranks the staff for one cell with the same obstacles and load
 * counting, without the solver.
 */
#include "roster/Planner.h"

#include <coin/Cbc_C_Interface.h>

#include <QElapsedTimer>
#include <QLibrary>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Planner {

// Day 5, page B, column 3 gives 5103: cells get different numbers as long as columns stay below
// 100.
size_t qHash(const Cell& c, size_t seed) { return ::qHash(c.day * 1000 + (c.page == 'A' ? 0 : 100) + c.column, seed); }

QString columnName(int column)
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

namespace {

// The solver is loaded at the first plan, never at a program's start: most commands never plan, and
// its libraries (with their linear algebra) would cost each of them time and memory.
#define BRIVO_CBC_CALLS(X)                                                                                             \
    X(bestSolution)                                                                                                    \
    X(deleteModel)                                                                                                     \
    X(getBestPossibleObjValue)                                                                                         \
    X(getObjValue)                                                                                                     \
    X(isProvenInfeasible)                                                                                              \
    X(isProvenOptimal)                                                                                                 \
    X(loadProblem)                                                                                                     \
    X(newModel)                                                                                                        \
    X(setAllowableFractionGap)                                                                                         \
    X(setInteger)                                                                                                      \
    X(setLogLevel)                                                                                                     \
    X(setMaximumSeconds)                                                                                               \
    X(setParameter)                                                                                                    \
    X(solve)
// One pointer for each call in the list above. The types come from the CBC header through
// decltype, which does not evaluate its operand, so the program needs no link to the library. A
// new call has to be added to the list before it can be used here.
struct Solver
{
#define BRIVO_CBC_CALL(name) decltype(&::Cbc_##name) name = nullptr;
    BRIVO_CBC_CALLS(BRIVO_CBC_CALL)
#undef BRIVO_CBC_CALL
    QString missing; // why the library is not there; empty when every call is
};

// The first call loads the library and the outcome is kept for the life of the process, so a
// failed load is not tried again. Callers must look at `missing` before using a pointer, as
// `solve` does, because after a failure some or all of them are null.
const Solver& solver()
{
    static const Solver calls = [] {
        Solver x;
        static QLibrary library(QStringLiteral("CbcSolver"), QStringLiteral(BRIVO_CBC_SOVERSION));
        if (!library.load()) {
            x.missing = library.errorString();
            return x;
        }
// Only the first call not found is named in `missing`; the others are still tried.
#define BRIVO_CBC_RESOLVE(name)                                                                                        \
    x.name = reinterpret_cast<decltype(x.name)>(library.resolve("Cbc_" #name));                                        \
    if (!x.name && x.missing.isEmpty())                                                                                \
        x.missing = QStringLiteral("libCbcSolver: Cbc_" #name);
        BRIVO_CBC_CALLS(BRIVO_CBC_RESOLVE)
#undef BRIVO_CBC_RESOLVE
        return x;
    }();
    return calls;
}
#undef BRIVO_CBC_CALLS

// The price of a required slot left empty in the relaxed problem. It has to outweigh what the
// changes, wishes and balance can add up to, or the solver would leave a slot empty to save on
// those.
constexpr double kUncoveredCost = 100000;

// The problem gathered whole and handed to the solver at once: adding rows one by one copies its
// matrix each time.
struct Lp
{
    QVector<double> lb, ub, obj;
    QVector<char> integer;
    // Row r owns the entries from rowStart[r] up to, but not including, rowStart[r + 1]. The
    // leading 0 makes this hold for the first row too: rows of two and three entries give 0, 2, 5.
    QVector<int> rowStart { 0 }, rowIndex;
    QVector<double> rowValue, rowLo, rowUp;

    int cols() const { return int(obj.size()); }
    // Returns the index of the new column, which rows then refer to. A column must exist before
    // `load`, which sizes its tables by the number of columns.
    int addCol(double lo, double up, double cost, bool isInteger)
    {
        lb << lo;
        ub << up;
        obj << cost;
        integer << char(isInteger);
        return cols() - 1;
    }
    // 'L' leaves the lower end open and 'G' the upper one; with 'E' both ends are `rhs`, an
    // equality. The largest double stands for infinity in the COIN libraries.
    void addRow(const QVector<int>& idx, const QVector<double>& val, char sense, double rhs)
    {
        rowIndex += idx;
        rowValue += val;
        rowStart << int(rowIndex.size());
        rowLo << (sense == 'L' ? -std::numeric_limits<double>::max() : rhs);
        rowUp << (sense == 'G' ? std::numeric_limits<double>::max() : rhs);
    }
    // The rows are gathered row by row, but CBC takes the matrix column by column, so this
    // transposes it with a counting sort. Counts go one place to the right so that their running
    // sum gives each column's start: rows {0, 1} and {1} give the starts 0, 1, 3. The last one is
    // the total number of entries.
    void load(Cbc_Model* m) const
    {
        const int rows = int(rowLo.size());
        QVector<int> count(cols() + 1, 0);
        for (int i : rowIndex)
            ++count[i + 1];
        for (int c = 0; c < cols(); ++c)
            count[c + 1] += count[c];
        QVector<int> start = count, fill = count, index(rowIndex.size());
        QVector<double> value(rowIndex.size());
        for (int r = 0; r < rows; ++r) {
            for (int k = rowStart.at(r); k < rowStart.at(r + 1); ++k) {
                // `fill` is the next free place of each column, while `start` must stay untouched
                // for the solver. Rows are visited in rising order, so the row numbers within a
                // column rise as well.
                const int at = fill[rowIndex.at(k)]++;
                index[at] = r;
                value[at] = rowValue.at(k);
            }
        }
        solver().loadProblem(m,
            cols(),
            rows,
            start.constData(),
            index.constData(),
            value.constData(),
            lb.constData(),
            ub.constData(),
            obj.constData(),
            rowLo.constData(),
            rowUp.constData());
        // The integer marks refer to columns of the loaded problem, so they can only be set after
        // loadProblem.
        for (int c = 0; c < cols(); ++c) {
            if (integer.at(c))
                solver().setInteger(m, c);
        }
    }
};

int daysOf(const Input& in) { return QDate(in.year, in.month, 1).daysInMonth(); }
const DayArray& pageOf(const DayArray& wt, const DayArray& wtk, char page) { return page == 'A' ? wt : wtk; }
int orgIndex(char page) { return page == 'A' ? 0 : 1; }

// The shift times number the organisations 1 and 2, unlike `orgIndex`, which gives 0 and 1 for
// arrays. `context` marks a duty of the month before: the rules weigh it against later duties, but
// it is not part of this month's counts.
WorkRules::Duty dutyOf(const ShiftTimes& times, const QDate& date, char page, int column, bool context)
{
    const ShiftTimes::Period p = times.slotPeriod(date, page == 'A' ? 1 : 2, column);
    return { p.start, p.end, date, column == DayArray::NightGuard, context };
}

QString describe(const Input& in, const QDate& date, char page, int column)
{
    return QStringLiteral("%1 di %2 del %3")
        .arg(columnName(column), in.organisations.at(orgIndex(page)), date.toString(QStringLiteral("dd-MM")));
}

// The text of a breach, in the card check's words.
QString breachText(const WorkRules::Finding& f, const QString& other, int maxNights)
{
    switch (f.breach) {
    case WorkRules::Breach::Overlap:
        return QStringLiteral("Orario sovrapposto a %1").arg(other);
    case WorkRules::Breach::ShortRest:
        return QStringLiteral("Riposo di %1 dopo %2 (almeno %3 ore)")
            .arg(WorkRules::duration(f.seconds), other)
            .arg(WorkRules::kMinRestHours);
    case WorkRules::Breach::LongStretch:
        return QStringLiteral("%1 di servizio di fila dopo %2").arg(WorkRules::duration(f.seconds), other);
    case WorkRules::Breach::LongDuty:
        return QStringLiteral("Turno di %1 (al massimo %2 ore di fila)")
            .arg(WorkRules::duration(f.seconds))
            .arg(WorkRules::kLongestHours);
    case WorkRules::Breach::Nights:
        return QStringLiteral("%1 notti di fila (al massimo %2)").arg(f.nights).arg(maxNights);
    }
    return {};
}

// One slot of the month as the model sees it.
struct Slot
{
    Cell cell;
    QDate date;
    WorkRules::Duty duty;
    int holder = -1; // the worker the card names there now, -1 for nobody or a name of no worker
    bool variable = false; // the planner chooses its worker
    bool required = false; // must be covered
    int load = -1; // Saturdays/Sundays/Holidays, or -1
};

// The worker index of a card text, -1 when it names nobody of the staff.
int workerOf(const Input& in, const QString& text)
{
    // Names are compared trimmed and in upper case, so spacing at the ends and letter case do not
    // make a stranger of a worker. With equal names the first in the list wins.
    const QString key = text.trimmed().toUpper();
    if (key.isEmpty())
        return -1;
    for (int w = 0; w < in.workers.size(); ++w) {
        if (in.workers.at(w).name.trimmed().toUpper() == key)
            return w;
    }
    return -1;
}

// A duty of a worker seen by the rules, with where it comes from.
struct Held
{
    WorkRules::Duty duty;
    QDate date;
    char page = 'A';
    int column = 0;
    // This index leads from a rule finding back to the choice that caused it. Constant duties
    // carry -1 because no cut can change them.
    int slot = -1; // index of a variable slot, -1 for a constant duty
};

// A cut learnt from a roster the rules refused: of these (worker, slot) choices, at most `rhs`.
struct Cut
{
    QVector<std::pair<int, int>> choices;
    // One less than the number of choices: of three duties that fail together, at most two may be
    // taken again.
    int rhs = 0;
};

// The month's slots, the duties that cannot move and the columns of the problem. The constructor
// settles these once, so slot and column numbers stay the same from one `build` to the next and
// cuts learnt in one round fit the later ones. The input is held by reference and must outlive the
// model.
class Model
{
public:
    explicit Model(const Input& in)
        : in(in)
    {
        days = daysOf(in);
        const QDate first(in.year, in.month, 1);
        // The order day, page, column is what `slotIndex` computes, and the search for clashes
        // relies on the days rising. Changing these loops means changing both.
        for (int d = 1; d <= days; ++d) {
            const QDate date = first.addDays(d - 1);
            for (char page : { 'A', 'B' }) {
                for (int column : kColumns) {
                    Slot s;
                    s.cell = { d, page, column };
                    s.date = date;
                    s.duty = dutyOf(in.times, date, page, column, false);
                    const QString text = pageOf(in.wt, in.wtk, page).text(d, column).trimmed();
                    s.holder = workerOf(in, text);
                    // A name of nobody in the staff is someone the planner does not know: his cell stays.
                    s.variable = !in.fixed.contains(s.cell) && (text.isEmpty() || s.holder >= 0);
                    // Guards must be covered in any case, services only when the input asks for
                    // it. A slot that is not required may stay empty at no extra price of its own.
                    s.required = isGuard(column) || in.coverServices;
                    s.load = in.dayLoad.at(d);
                    slotList.push_back(s);
                }
            }
        }
        // The duties nobody can move: the month before and the cells kept.
        constant.resize(in.workers.size());
        // The month before matters for rest, stretches and runs of nights that cross into day 1.
        // Its duties go in as context, so limits and balance leave them out.
        if (in.before) {
            const QDate start = first.addMonths(-1);
            for (int d = 1; d <= start.daysInMonth(); ++d) {
                for (char page : { 'A', 'B' }) {
                    for (int column : kColumns) {
                        const int w = workerOf(in, in.before->at(orgIndex(page)).text(d, column));
                        if (w >= 0) {
                            const QDate date = start.addDays(d - 1);
                            constant[w].push_back(
                                { dutyOf(in.times, date, page, column, true), date, page, column, -1 });
                        }
                    }
                }
            }
        }
        for (const Slot& s : std::as_const(slotList)) {
            // A kept cell stays a duty of its own (not context): a slot before it must still leave
            // him his rest. Its own breaches with other kept cells are the user's, and no cut names them.
            if (!s.variable && s.holder >= 0)
                constant[s.holder].push_back({ s.duty, s.date, s.cell.page, s.cell.column, -1 });
        }
        // Who may take each variable slot: the rules against his constant duties decide.
        var = QVector<QVector<int>>(in.workers.size(), QVector<int>(slotList.size(), -1));
        int next = 0;
        for (int w = 0; w < in.workers.size(); ++w) {
            QVector<WorkRules::Duty> fixedDuties;
            for (const Held& h : std::as_const(constant[w]))
                fixedDuties.push_back(h.duty);
            for (int i = 0; i < slotList.size(); ++i) {
                const Slot& s = slotList.at(i);
                // Columns are numbered without gaps, and only for permitted pairs. A worker who
                // cannot take a slot has no column there, so no row is needed to forbid it.
                if (s.variable && allowedAlone(w, s, fixedDuties))
                    var[w][i] = next++;
            }
        }
        columns = next;
        // Two slotList one worker cannot both take, whoever he is: the rules on the pair.
        conflicts.resize(slotList.size());
        for (int i = 0; i < slotList.size(); ++i) {
            for (int j = i + 1; j < slotList.size(); ++j) {
                // Slots lie in day order, so the first one more than two days later ends the
                // search. Each list holds later slots only: a clash of slots 3 and 7 is found
                // under 3, never under 7.
                if (std::abs(slotList.at(i).cell.day - slotList.at(j).cell.day) > 2)
                    break;
                if (!WorkRules::breaches({ slotList.at(i).duty, slotList.at(j).duty }, in.maxNights).isEmpty())
                    conflicts[i].push_back(j);
            }
        }
    }

    // Tells whether the slot suits the worker before any other choice is made: his day,
    // organisation and column, then the duty by itself, then the duty beside those he keeps.
    // Monthly limits are not tested here, since they depend on how many slots he gets; they become
    // rows in `build`.
    bool allowedAlone(int w, const Slot& s, const QVector<WorkRules::Duty>& fixedDuties) const
    {
        const Worker& k = in.workers.at(w);
        if (k.away.contains(s.cell.day) || k.wishes.unavailable.contains(s.cell.day)
            || !k.organisations.at(orgIndex(s.cell.page)) || !k.columns.contains(s.cell.column))
            return false;
        if (!WorkRules::breaches({ s.duty }, in.maxNights).isEmpty())
            return false;
        return WorkRules::breachesOf(fixedDuties, s.duty, in.maxNights).isEmpty();
    }

    // Counts what the kept cells already use of a monthly limit. The month before is context and
    // uses nothing of it.
    int constantCount(int w, bool nightsOnly) const
    {
        int n = 0;
        for (const Held& h : constant.at(w)) {
            if (!h.duty.context && (!nightsOnly || h.column == DayArray::NightGuard))
                ++n;
        }
        return n;
    }

    // Builds the problem: with `relaxed` a required slot may stay empty at a high cost.
    void build(const QVector<Cut>& cuts, bool relaxed)
    {
        // Each call starts from a new solver model and frees the one before, so pointers into the
        // old one, such as its best solution, are no longer valid afterwards.
        cbc.reset(solver().newModel());
        Cbc_Model* m = cbc.get();
        solver().setLogLevel(m, 0);
        constantCost = 0;
        const double wChange = in.weights.change, wBal = in.weights.balance, wWish = in.weights.wish;
        QVector<double> cost(columns, 0.0);
        for (int i = 0; i < slotList.size(); ++i) {
            const Slot& s = slotList.at(i);
            if (!s.variable)
                continue;
            // A change is charged up front and given back to the present holder. With a weight of
            // 10, keeping him costs 10 - 10 = 0, while another worker or an empty cell costs 10.
            // If he has no column the 10 is due whatever happens. In an empty cell it is the other
            // way round: whoever is put there costs 10.
            if (s.holder >= 0) {
                constantCost += wChange;
                if (const int v = var[s.holder][i]; v >= 0)
                    cost[v] -= wChange;
            } else {
                for (int w = 0; w < in.workers.size(); ++w) {
                    if (const int v = var[w][i]; v >= 0)
                        cost[v] += wChange;
                }
            }
            for (int w = 0; w < in.workers.size(); ++w) {
                const int v = var[w][i];
                if (v < 0)
                    continue;
                const Worker& k = in.workers.at(w);
                if (k.wishes.unwanted(s.cell.day))
                    cost[v] += wWish;
                if (k.wishes.wanted(s.cell.day, s.cell.column)) {
                    cost[v] -= wWish;
                }
            }
        }
        for (int w = 0; w < in.workers.size(); ++w) {
            const Worker& k = in.workers.at(w);
            // A wish for a kind of duty is charged in full here, and a duty that `wanted` accepts
            // takes the same amount off. Days outside the month are not charged, as no slot could
            // meet them.
            for (auto it = k.wishes.preferKind.cbegin(); it != k.wishes.preferKind.cend(); ++it) {
                if (it.key() >= 1 && it.key() <= days)
                    constantCost += wWish;
            }
            for (const Held& h : constant.at(w)) {
                // Wishes go by day number alone, so a duty on the 5th of the month before would be
                // taken for this month's 5th.
                if (h.duty.context)
                    continue;
                if (k.wishes.unwanted(h.date.day()))
                    constantCost += wWish;
                if (k.wishes.wanted(h.date.day(), h.column))
                    constantCost -= wWish;
            }
        }
        Lp lp;
        // The worker columns go in first, so their numbers in the problem are those in `var`. The
        // columns for empty slots and for the balance come after them; `chosen` relies on this.
        for (int v = 0; v < columns; ++v)
            lp.addCol(0, 1, cost[v], true);

        QVector<int> idx;
        QVector<double> val;
        // Adds the row gathered in `idx` and `val` and empties both for the next one. A row
        // without entries is dropped, which is why coverage has to look for an empty required row
        // itself.
        const auto row = [&](char sense, double rhs) {
            if (!idx.isEmpty())
                lp.addRow(idx, val, sense, rhs);
            idx.clear();
            val.clear();
        };
        // Coverage.
        uncoveredColumn = QVector<int>(slotList.size(), -1);
        for (int i = 0; i < slotList.size(); ++i) {
            const Slot& s = slotList.at(i);
            if (!s.variable)
                continue;
            for (int w = 0; w < in.workers.size(); ++w) {
                if (const int v = var[w][i]; v >= 0) {
                    idx << v;
                    val << 1;
                }
            }
            if (s.required && relaxed) {
                // This extra column fills the place of a worker: the row still adds up to 1, by
                // somebody or by the high price. It also means a required slot never has an empty
                // row in the relaxed problem.
                uncoveredColumn[i] = lp.addCol(0, 1, kUncoveredCost, true);
                idx << uncoveredColumn[i];
                val << 1;
            }
            if (s.required && idx.isEmpty()) {
                impossible = true; // nobody at all: no roster, and the relaxed one says why
                continue;
            }
            // Exactly one worker for a required slot, at most one for an optional one.
            row(s.required ? 'E' : 'L', 1);
        }
        // Slots that cannot go together, as cliques: a slot with each group of later slotList that all
        // clash with one another.
        for (int i = 0; i < slotList.size(); ++i) {
            // A clique row is tighter than one row for each pair: with three slots that all clash,
            // halves of each satisfy every pair but add up to 1.5. The grouping is greedy: if slot
            // 1 clashes with 2, 3 and 9, and 2 clashes with 3 but not with 9, the groups are {2,
            // 3} and {9}.
            QVector<QVector<int>> cliques;
            for (int j : std::as_const(conflicts.at(i))) {
                bool placed = false;
                for (QVector<int>& c : cliques) {
                    const bool all = std::all_of(c.cbegin(), c.cend(), [&](int o) {
                        // Clashes are stored under the earlier slot only, so the pair has to be
                        // put in order before the lookup.
                        const int a = std::min(o, j), b = std::max(o, j);
                        return conflicts.at(a).contains(b);
                    });
                    if (all) {
                        c << j;
                        placed = true;
                        break;
                    }
                }
                if (!placed)
                    cliques.push_back({ j });
            }
            for (const QVector<int>& c : std::as_const(cliques)) {
                for (int w = 0; w < in.workers.size(); ++w) {
                    if (var[w][i] < 0)
                        continue;
                    idx << var[w][i];
                    val << 1;
                    for (int j : c) {
                        if (var[w][j] >= 0) {
                            idx << var[w][j];
                            val << 1;
                        }
                    }
                    // One slot by itself restricts nothing, so its row is left out; the clearing
                    // below is for that case.
                    if (idx.size() > 1)
                        row('L', 1);
                    idx.clear();
                    val.clear();
                }
            }
        }
        // Nights in a row, and the monthly limits.
        const int run = std::max(1, in.maxNights);
        for (int w = 0; w < in.workers.size(); ++w) {
            QHash<int, int> constNights; // day relative to the month (0 and less: the month before)
            const QDate first(in.year, in.month, 1);
            for (const Held& h : constant.at(w)) {
                if (h.column == DayArray::NightGuard)
                    constNights[int(first.daysTo(h.date)) + 1] = 1;
            }
            // In any window of run + 1 days at most `run` nights may fall. The first window ends
            // on day 1 and so looks back into the month before. With a limit of 2 and nights on
            // days -1 and 0, the window -1 to 1 has nothing left, and the row keeps him from a
            // night on day 1.
            for (int start = 1 - run; start + run <= days; ++start) {
                int fixedNights = 0;
                for (int d = start; d <= start + run; ++d)
                    fixedNights += constNights.value(d);
                for (int d = std::max(1, start); d <= start + run && d <= days; ++d) {
                    for (char page : { 'A', 'B' }) {
                        if (const int v = var[w][slotIndex(d, page, DayArray::NightGuard)]; v >= 0) {
                            idx << v;
                            val << 1;
                        }
                    }
                }
                row('L', std::max(0, run - fixedNights));
            }
            const Worker& k = in.workers.at(w);
            // A limit of zero or less means none. Kept duties are taken off first: 12 shifts with
            // 3 kept leave 9 to give. If the user keeps more than the limit, 0 is left rather than
            // a negative number, which no choice could satisfy.
            for (bool nights : { false, true }) {
                const int limit = nights ? k.maxNights : k.maxShifts;
                if (limit <= 0)
                    continue;
                for (int i = 0; i < slotList.size(); ++i) {
                    if (var[w][i] >= 0 && (!nights || slotList.at(i).cell.column == DayArray::NightGuard)) {
                        idx << var[w][i];
                        val << 1;
                    }
                }
                row('L', std::max(0, limit - constantCount(w, nights)));
            }
        }
        // The balance: per organisation and load, the most and the least loaded of its team.
        for (int o = 0; o < 2; ++o) {
            QVector<int> team;
            for (int w = 0; w < in.workers.size(); ++w) {
                if (in.workers.at(w).organisations.at(o))
                    team << w;
            }
            // A single worker has nobody to be compared with.
            if (team.size() < 2)
                continue;
            for (int load = 0; load < Loads; ++load) {
                // Integers, as the counts they bound: the objective is then a whole number, and the
                // solver stops as soon as no better whole number is possible.
                const int hi = lp.addCol(0, 1e6, wBal, true);
                // `hi` is at least, and `lo` at most, the count of each worker in the team. One
                // costs the balance weight and the other earns it, so the solver pulls them
                // together and pays for the difference: counts from 3 to 6 cost three times the
                // weight.
                const int lo = lp.addCol(0, 1e6, -wBal, true);
                for (int w : std::as_const(team)) {
                    double base = in.workers.at(w).ledger.at(o).at(load);
                    // Kept duties of this month join the ledger in the fixed part. The month
                    // before is left out here because the ledger already holds it.
                    for (const Held& h : constant.at(w)) {
                        if (!h.duty.context && orgIndex(h.page) == o
                            && counts(load, h.column, in.dayLoad.at(h.date.day())))
                            base += 1;
                    }
                    QVector<int> mine;
                    for (int i = 0; i < slotList.size(); ++i) {
                        const Slot& s = slotList.at(i);
                        if (var[w][i] >= 0 && orgIndex(s.cell.page) == o && counts(load, s.cell.column, s.load))
                            mine << var[w][i];
                    }
                    for (int bound : { hi, lo }) {
                        // The worker's count is moved to the left: bound - chosen duties against
                        // `base`. With a base of 4 and two duties chosen, `hi` must be at least 6
                        // and `lo` at most 6.
                        idx << bound;
                        val << 1;
                        for (int v : std::as_const(mine)) {
                            idx << v;
                            val << -1;
                        }
                        row(bound == hi ? 'G' : 'L', base);
                    }
                }
            }
        }
        // Cuts name workers and slots rather than columns, and are added again at each build
        // because the solver model is new.
        for (const Cut& c : cuts) {
            for (const auto& [w, i] : c.choices) {
                if (var[w][i] >= 0) {
                    idx << var[w][i];
                    val << 1;
                }
            }
            row('L', c.rhs);
        }
        lp.load(m);
        // Fixed seeds keep chance in the search from giving different rosters for the same input.
        solver().setParameter(m, "randomCbcSeed", "1");
        solver().setParameter(m, "randomSeed", "1");
        // The model is small and already tight (cliques, whole-number bounds): preprocessing it and
        // pumping for a first roster cost more than the search they would spare.
        solver().setParameter(m, "preprocess", "off");
        solver().setParameter(m, "feas", "off");
        // With one thread or fewer CBC gets 0, its serial search.
        solver().setParameter(m, "threads", in.threads > 1 ? qPrintable(QString::number(in.threads)) : "0");
    }

    // Asked once for each load, so a night on a Sunday answers yes for both Nights and Sundays.
    // `candidates` uses it too, so both count alike.
    static bool counts(int load, int column, int dayLoad)
    {
        if (load == Nights)
            return column == DayArray::NightGuard;
        return dayLoad == load;
    }

    // Finds a slot without searching, from the order the constructor laid down. With n columns,
    // day 2 on page B starts at ((2 - 1) * 2 + 1) * n = 3n. The column must be one of kColumns, or
    // the result is a slot of the next page.
    int slotIndex(int day, char page, int column) const
    {
        const int c = int(std::find(kColumns.cbegin(), kColumns.cend(), column) - kColumns.cbegin());
        return ((day - 1) * 2 + orgIndex(page)) * int(kColumns.size()) + c;
    }

    // The answer: the chosen worker of each variable slot.
    QVector<int> chosen(const double* x) const
    {
        // The solver returns doubles, and a chosen column may come back as 0.9999999, so anything
        // above one half counts as chosen. Slots nobody takes, and those that are not variable,
        // stay -1.
        QVector<int> out(slotList.size(), -1);
        for (int i = 0; i < slotList.size(); ++i) {
            for (int w = 0; w < in.workers.size(); ++w) {
                if (const int v = var[w][i]; v >= 0 && x[v] > 0.5)
                    out[i] = w;
            }
        }
        return out;
    }

    // Cuts for whatever the rules still refuse in a roster the pairs and windows let through (a
    // stretch of three touching duties, say); none when it stands.
    QVector<Cut> refusals(const QVector<int>& who) const
    {
        QVector<Cut> out;
        for (int w = 0; w < in.workers.size(); ++w) {
            // Kept duties first, then the chosen ones. `held` and `duties` are filled in the same
            // order, so an index in a finding points to its slot.
            QVector<Held> held = constant.at(w);
            for (int i = 0; i < slotList.size(); ++i) {
                if (who.at(i) == w)
                    held.push_back({ slotList.at(i).duty,
                        slotList.at(i).date,
                        slotList.at(i).cell.page,
                        slotList.at(i).cell.column,
                        i });
            }
            QVector<WorkRules::Duty> duties;
            for (const Held& h : std::as_const(held))
                duties.push_back(h.duty);
            for (const WorkRules::Finding& f : WorkRules::breaches(duties, in.maxNights)) {
                // The duties that make the breach: the one found, what it is measured against and, for a
                // stretch or a run of nights, all that lead up to it.
                QVector<int> involved { f.duty };
                if (f.before >= 0)
                    involved << f.before;
                if (f.breach == WorkRules::Breach::LongStretch || f.breach == WorkRules::Breach::Nights) {
                    const WorkRules::Duty& last = duties.at(f.duty);
                    for (int k = 0; k < duties.size(); ++k) {
                        const WorkRules::Duty& d = duties.at(k);
                        // How far back to look depends on the breach: for a stretch, duties
                        // starting less than kLongestHours before the last; for nights, as many
                        // days as the run is long. A duty too many in a cut only makes it weaker,
                        // while one missing from the breach would forbid rosters the rules allow.
                        const bool inStretch = f.breach == WorkRules::Breach::LongStretch && d.start < last.start
                            && d.start.secsTo(last.start) < qint64(WorkRules::kLongestHours) * 3600;
                        const bool inRun = f.breach == WorkRules::Breach::Nights && d.night && d.day < last.day
                            && d.day.daysTo(last.day) <= f.nights;
                        if ((inStretch || inRun) && !involved.contains(k))
                            involved << k;
                    }
                }
                Cut c;
                for (int k : std::as_const(involved)) {
                    if (held.at(k).slot >= 0)
                        c.choices.push_back({ w, held.at(k).slot });
                }
                // Kept duties are not choices, so they drop out. If one choice clashes with kept
                // duties alone, the limit is 0 and the worker loses that slot. A breach among kept
                // duties only leaves no choice and gives no cut; otherwise it would be found again
                // in each round.
                c.rhs = int(c.choices.size()) - 1;
                if (!c.choices.isEmpty())
                    out.push_back(c);
            }
        }
        return out;
    }

    const Input& in;
    int days = 0;
    QVector<Slot> slotList;
    QVector<QVector<Held>> constant;
    QVector<QVector<int>> var; // [worker][slot] -> column, -1 when he cannot take it
    QVector<QVector<int>> conflicts; // slot -> later slotList that clash with it
    QVector<int> uncoveredColumn;
    int columns = 0;
    double constantCost = 0;
    // `build` only ever sets this, so the caller has to reset it before each build.
    bool impossible = false;
    struct Free
    {
        void operator()(Cbc_Model* m) const { solver().deleteModel(m); }
    };
    // The deleter goes through the loaded library, so the model is released by the code that made
    // it.
    std::unique_ptr<Cbc_Model, Free> cbc;
};

// A worker's duties in a roster, the month before's first, with the cell each comes from.
struct Duties
{
    QVector<WorkRules::Duty> duties;
    // Runs parallel to `duties`: the same index gives the text for the same duty.
    QVector<QString> where;
};

// Reads the pages it is given, which may be a draft, and not those of the input. `skip` is the
// cell under question, left out so that its holder does not clash with himself. It carries no
// month, so it is not applied to the month before, where the same day number is another duty.
Duties dutiesOf(const Input& in, const DayArray& wt, const DayArray& wtk, int worker, const Cell& skip)
{
    Duties out;
    const QString key = in.workers.at(worker).name.trimmed().toUpper();
    const QDate first(in.year, in.month, 1);
    const auto take = [&](const DayArray& a, const QDate& month, char page, bool context, bool skipCell) {
        for (int d = 1; d <= month.daysInMonth(); ++d) {
            for (int column : kColumns) {
                if (skipCell && Cell { d, page, column } == skip)
                    continue;
                if (a.text(d, column).trimmed().toUpper() == key) {
                    const QDate date = month.addDays(d - 1);
                    out.duties.push_back(dutyOf(in.times, date, page, column, context));
                    out.where.push_back(describe(in, date, page, column));
                }
            }
        }
    };
    if (in.before) {
        take(in.before->at(0), first.addMonths(-1), 'A', true, false);
        take(in.before->at(1), first.addMonths(-1), 'B', true, false);
    }
    take(wt, first, 'A', false, true);
    take(wtk, first, 'B', false, true);
    return out;
}

// Writes the answer into a copy of the card and lists what changed.
void readAnswer(const Input& in, const Model& model, const QVector<int>& who, Result& out)
{
    // Starts from the card as it was, so cells that are not variable come through untouched.
    out.wt = in.wt;
    out.wtk = in.wtk;
    for (int i = 0; i < model.slotList.size(); ++i) {
        const Slot& s = model.slotList.at(i);
        if (!s.variable)
            continue;
        DayArray& a = s.cell.page == 'A' ? out.wt : out.wtk;
        const QString before = a.text(s.cell.day, s.cell.column).trimmed();
        const QString after = who.at(i) >= 0 ? in.workers.at(who.at(i)).name : QString();
        // Only a different worker is a change; the same name in other letter case keeps the text
        // the user had.
        if (before.toUpper() == after.trimmed().toUpper())
            continue;
        a.setText(s.cell.day, s.cell.column, after);
        QString reason;
        // The reason for moving somebody is what stops him in the original card. When nothing
        // does, the weights decided, and the text says balance.
        if (before.isEmpty())
            reason = QStringLiteral("Turno scoperto");
        else if (s.holder >= 0)
            reason = obstacle(in, in.wt, in.wtk, s.holder, s.cell);
        if (reason.isEmpty())
            reason = QStringLiteral("Equilibrio dei turni");
        out.changes.push_back({ s.cell, before, after, reason });
    }
}

} // namespace

// Gives the first thing that keeps a worker out of a cell, or an empty text when nothing does. The
// order goes from his day, through what he is admitted to and his monthly limits, to the rest
// rules, so an absent worker is reported as absent even if he would also lack rest. The cell's
// present text plays no part.
QString obstacle(const Input& in, const DayArray& wt, const DayArray& wtk, int worker, const Cell& cell)
{
    const Worker& k = in.workers.at(worker);
    if (const auto it = k.away.constFind(cell.day); it != k.away.constEnd())
        return QStringLiteral("Assente: %1").arg(*it);
    if (const QString wish = k.wishes.broken(cell.day); !wish.isEmpty())
        return wish;
    if (!k.organisations.at(orgIndex(cell.page)))
        return QStringLiteral("Non ammesso in %1").arg(in.organisations.at(orgIndex(cell.page)));
    if (!k.columns.contains(cell.column))
        return QStringLiteral("Non ammesso al turno %1").arg(columnName(cell.column));
    const Duties mine = dutiesOf(in, wt, wtk, worker, cell);
    int shifts = 0, nights = 0;
    for (const WorkRules::Duty& d : mine.duties) {
        if (!d.context) {
            ++shifts;
            nights += d.night ? 1 : 0;
        }
    }
    // The cell itself is not in the count, so reaching the limit is enough to refuse: with a limit
    // of 10 and 10 duties elsewhere, this would be the eleventh.
    if (k.maxShifts > 0 && shifts >= k.maxShifts)
        return QStringLiteral("Al limite di %1 turni al mese").arg(k.maxShifts);
    if (k.maxNights > 0 && cell.column == DayArray::NightGuard && nights >= k.maxNights)
        return QStringLiteral("Al limite di %1 notti al mese").arg(k.maxNights);
    const QDate date = QDate(in.year, in.month, 1).addDays(cell.day - 1);
    const WorkRules::Duty candidate = dutyOf(in.times, date, cell.page, cell.column, false);
    const QVector<WorkRules::Finding> found = WorkRules::breachesOf(mine.duties, candidate, in.maxNights);
    if (found.isEmpty())
        return {};
    const WorkRules::Finding& f = found.first();
    // The finding may name the candidate as the earlier duty: describe the other one.
    const int other = f.duty == mine.duties.size() ? f.before : f.duty;
    const QString otherText
        = other >= 0 && other < mine.where.size() ? mine.where.at(other) : describe(in, date, cell.page, cell.column);
    return breachText(f, otherText, in.maxNights);
}

// Returns the whole staff: those who can take the cell first, lowest score at the top, then the
// others with their reasons.
QVector<Candidate> candidates(const Input& in, const DayArray& wt, const DayArray& wtk, const Cell& cell)
{
    QVector<Candidate> out;
    const QString holder = pageOf(wt, wtk, cell.page).text(cell.day, cell.column).trimmed().toUpper();
    const int dayLoad = in.dayLoad.at(cell.day);
    const int o = orgIndex(cell.page);
    for (int w = 0; w < in.workers.size(); ++w) {
        const Worker& k = in.workers.at(w);
        Candidate c { k.name, obstacle(in, wt, wtk, w, cell), 0 };
        if (c.reason.isEmpty()) {
            // The load he would carry, counted as the balance counts it.
            const Duties mine = dutiesOf(in, wt, wtk, w, cell);
            int load = 0;
            for (int l = 0; l < Loads; ++l) {
                if (!Model::counts(l, cell.column, dayLoad))
                    continue;
                // A night on a Sunday adds up both his nights and his Sundays. The ledger gives
                // the year so far, and the loop below adds this month's duties on the same page,
                // without the cell in question.
                load += k.ledger.at(o).at(l);
                const QDate first(in.year, in.month, 1);
                for (int d = 1; d <= first.daysInMonth(); ++d) {
                    for (int column : kColumns) {
                        if (Cell { d, cell.page, column } != cell
                            && pageOf(wt, wtk, cell.page).text(d, column).trimmed().toUpper() == k.name.toUpper()
                            && Model::counts(l, column, in.dayLoad.at(d)))
                            ++load;
                    }
                }
            }
            // Lower is better. With a load of 5 and a balance weight of 2 he starts at 10; being
            // the present holder or wanting the duty takes points off, and an unwanted day adds
            // some.
            c.score = load * in.weights.balance;
            if (k.name.trimmed().toUpper() == holder)
                c.score -= in.weights.change;
            if (k.wishes.unwanted(cell.day))
                c.score += in.weights.wish;
            if (k.wishes.wanted(cell.day, cell.column))
                c.score -= in.weights.wish;
            // Small on purpose: 20 duties add 0.2, enough to settle a tie between equal loads.
            // Duties of the month before count here too.
            c.score += mine.duties.size() * 0.01; // the less busy first among equals
        }
        out.push_back(c);
    }
    // Two workers who both have an obstacle compare as equal, so the stable sort leaves them in
    // staff order.
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        if (a.reason.isEmpty() != b.reason.isEmpty())
            return a.reason.isEmpty();
        return a.reason.isEmpty() && a.score < b.score;
    });
    return out;
}

// On each way out the result holds a usable pair of pages: the planned ones after success,
// otherwise the card as it came in. An invalid month returns before the solver is loaded.
Result solve(const Input& in)
{
    QElapsedTimer clock;
    clock.start();
    Result out;
    out.wt = in.wt;
    out.wtk = in.wtk;
    if (!QDate(in.year, in.month, 1).isValid())
        return out;
    if (!solver().missing.isEmpty()) {
        out.failure
            = QStringLiteral("Il risolutore non si carica (%1): reinstallare il programma.").arg(solver().missing);
        return out;
    }
    Model model(in);
    QVector<Cut> cuts;
    // All rounds share one time limit, counted from the start. The floor of 0.1 seconds still
    // gives the relaxed problem a moment when the rounds have used everything up, so the total can
    // run slightly over.
    const auto remaining = [&] { return std::max(0.1, in.timeLimit - clock.elapsed() / 1000.0); };
    for (int round = 0; round < 50; ++round) {
        model.impossible = false;
        model.build(cuts, false);
        if (model.impossible)
            break;
        Cbc_Model* m = model.cbc.get();
        solver().setMaximumSeconds(m, remaining());
        if (in.gapTarget > 0)
            solver().setAllowableFractionGap(m, in.gapTarget);
        solver().solve(m);
        // Running out of time without a roster proves nothing, so it is kept apart from a proven
        // lack of one.
        if (solver().isProvenInfeasible(m) || !solver().bestSolution(m)) {
            out.status = solver().isProvenInfeasible(m) ? Result::Status::Infeasible : Result::Status::NoAnswer;
            break;
        }
        const QVector<int> who = model.chosen(solver().bestSolution(m));
        // A roster the rules refuse is not shown. Its cuts exclude that combination, so the next
        // round must find another.
        const QVector<Cut> more = model.refusals(who);
        if (!more.isEmpty()) {
            cuts += more;
            continue;
        }
        readAnswer(in, model, who, out);
        out.objective = solver().getObjValue(m) + model.constantCost;
        // The constant part is unknown to the solver and is added to both figures. Rounding could
        // put the bound just above the objective, and the minimum keeps the gap from going
        // negative. An objective of 50 with a bound of 45 gives 0.1; the divisor of at least 1
        // avoids dividing by zero.
        out.bound = std::min(out.objective, solver().getBestPossibleObjValue(m) + model.constantCost);
        out.gap = (out.objective - out.bound) / std::max(1.0, std::abs(out.objective));
        out.status = solver().isProvenOptimal(m) ? Result::Status::Optimal : Result::Status::Feasible;
        if (out.status == Result::Status::Optimal)
            out.gap = 0;
        out.seconds = clock.elapsed() / 1000.0;
        return out;
    }
    if (out.status == Result::Status::NoAnswer && !model.impossible) {
        out.seconds = clock.elapsed() / 1000.0;
        return out; // out of time before any roster
    }
    out.status = Result::Status::Infeasible;
    // The fewest slotList left empty, and why each one is.
    model.impossible = false;
    // The cuts learnt so far stay in force, so the partial roster does not repeat combinations
    // already refused.
    model.build(cuts, true);
    Cbc_Model* m = model.cbc.get();
    solver().setMaximumSeconds(m, remaining());
    solver().solve(m);
    // A draft used only to explain the gaps; the pages in the result stay those of the input.
    DayArray wt = in.wt, wtk = in.wtk;
    QVector<int> empty;
    if (const double* x = solver().bestSolution(m)) {
        const QVector<int> who = model.chosen(x);
        for (int i = 0; i < model.slotList.size(); ++i) {
            const Slot& s = model.slotList.at(i);
            if (!s.variable)
                continue;
            (s.cell.page == 'A' ? wt : wtk)
                .setText(s.cell.day, s.cell.column, who.at(i) >= 0 ? in.workers.at(who.at(i)).name : QString());
            if (s.required && who.at(i) < 0)
                empty << i;
        }
    } else {
        // Without even a partial roster the draft is still the card itself, and each required slot
        // open to the planner is listed as uncovered.
        for (int i = 0; i < model.slotList.size(); ++i) {
            if (model.slotList.at(i).variable && model.slotList.at(i).required)
                empty << i;
        }
    }
    for (int i : std::as_const(empty)) {
        Uncovered u { model.slotList.at(i).cell, {} };
        for (int w = 0; w < in.workers.size(); ++w) {
            // Judged against the draft, so the limits and rests named are those of the partial
            // roster. A worker with no obstacle could have filled this slot alone, hence the other
            // text.
            QString why = obstacle(in, wt, wtk, w, u.cell);
            if (why.isEmpty())
                why = QStringLiteral("Richiesto in un altro turno scoperto");
            u.reasons.push_back({ in.workers.at(w).name, why });
        }
        out.uncovered.push_back(u);
    }
    out.seconds = clock.elapsed() / 1000.0;
    return out;
}

} // namespace Planner
