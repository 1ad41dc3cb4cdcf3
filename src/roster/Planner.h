#pragma once

#include "roster/DayArray.h"
#include "roster/MonthWishes.h"
#include "roster/ShiftTimes.h"
#include "roster/WorkRules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The month planned by a solver: who takes each slot of a card so that every guard slot is covered
// and nobody breaks the working-time rules of WorkRules, changing as little of the card as it can and
// sharing nights, Saturdays, Sundays and holidays out fairly over the year. Pure data in and out: the
// reading of a base and the storing of a plan live in PlanSource.
namespace Planner {

// A slot of a card: day 1-31, organisation 'A' or 'B', column 1, 2, 3, 6 or 7.
struct Cell
{
    int day = 0;
    char page = 'A';
    int column = 0;
    bool operator==(const Cell&) const = default;
};
size_t qHash(const Cell& c, size_t seed = 0);

constexpr std::array<int, 5> kColumns { 1, 2, 3, 6, 7 };
inline bool isGuard(int column) { return column >= 1 && column <= 3; }

// What the balance counts, per organisation: nights, and duties on Saturdays, Sundays and holidays.
enum Load { Nights, Saturdays, Sundays, Holidays };
constexpr int Loads = 4;

struct Worker
{
    qint64 code = 0;
    QString name; // as the card names him
    int maxShifts = 0; // of the month, 0 = no limit
    int maxNights = 0;
    std::array<bool, 2> organisations { true, true }; // A, B
    QSet<int> columns { 1, 2, 3, 6, 7 }; // the kinds of slot allowed
    QHash<int, QString> away; // day -> the absence, as the card check names it
    MonthWishes wishes; // the card check's own
    // The year so far up to the month before, by organisation and load.
    std::array<std::array<int, Loads>, 2> ledger {};
};

struct Weights
{
    int change = 10; // each slot whose worker changes
    int balance = 4; // each duty between the most and the least loaded worker of a kind
    int wish = 3; // each soft wish left unmet
};

struct Input
{
    int year = 0;
    int month = 0;
    ShiftTimes times;
    int maxNights = WorkRules::kDefaultMaxNights; // in a row
    bool coverServices = false;
    Weights weights;
    double timeLimit = 10; // seconds
    int threads = 1; // of the solver; more than one may give another roster of the same cost
    QVector<Worker> workers;
    DayArray wt, wtk; // the card as it stands: the generation's slots, hand edits included
    QSet<Cell> fixed; // never changed
    std::optional<std::array<DayArray, 2>> before; // the stored card of the month before
    std::array<int, 32> dayLoad {}; // per day: -1 a working day, else Saturdays/Sundays/Holidays
    double gapTarget = 0; // stop at this proven gap (0.01 for 1 %), 0 for the optimum
    std::array<QString, 2> organisations { QStringLiteral("A"), QStringLiteral("B") };
};

struct Change
{
    Cell cell;
    QString before, after;
    QString reason;
};

// A slot no roster can cover, and why each worker cannot take it.
struct Uncovered
{
    Cell cell;
    QVector<std::pair<QString, QString>> reasons; // worker, the first rule that keeps him out
};

struct Result
{
    enum class Status { Optimal, Feasible, Infeasible, NoAnswer };
    Status status = Status::NoAnswer;
    DayArray wt, wtk; // the planned card (the input's when infeasible)
    QVector<Change> changes;
    QVector<Uncovered> uncovered;
    double objective = 0;
    double bound = 0;
    double gap = 0; // proven, as a fraction of the objective
    double seconds = 0;
    QString failure; // why no solve was tried at all (the solver missing), for the user
    bool ok() const { return status == Status::Optimal || status == Status::Feasible; }
};

// The plan of the input's card.
Result solve(const Input& input);

// Whether a worker can take a slot of a roster beside his other duties there: empty when he can,
// else the first rule that keeps him out ("Assente: Ferie ...", "Riposo di 6 ore dopo ...").
QString obstacle(const Input& input, const DayArray& wt, const DayArray& wtk, int worker, const Cell& cell);

struct Candidate
{
    QString name;
    QString reason; // empty for one who can take the slot
    double score = 0; // lower is better
};
// Every worker for a slot of a roster: those who can take it first, best first (balance, the
// generation's choice, wishes), then the others with the rule that keeps them out.
QVector<Candidate> candidates(const Input& input, const DayArray& wt, const DayArray& wtk, const Cell& cell);

// "Mattino Guardia" etc. for a column.
QString columnName(int column);

} // namespace Planner
