#pragma once

#include "roster/DayArray.h"
#include "roster/MonthWishes.h"
#include "roster/ShiftTimes.h"
#include "roster/WorkRules.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class Record;
class Workcard;

// One thing worth a second look before a card goes out. Never a refusal: the card is stored as
// the user leaves it.
struct RosterProblem
{
    int day = 0; // 1-31
    char page = 'A'; // 'A' (wt) or 'B' (wtk)
    int column = 0; // 1, 2, 3, 6, 7 of the day arrays
    QString worker; // as the card names them; empty for an empty slot
    QString problem; // Italian, for the user
    bool note = false; // worth knowing, not a problem: a soft wish left unmet
};

// The checks of a month card: the working-time rules of WorkRules (rest, stretches and single duties
// of at most 13 hours, two slots at once, nights in a row) over each worker's duties at both
// organisations, no empty guard slot, nobody named on a day of absence or of a hard wish, and as
// notes the soft wishes left unmet. The card of the month before
// is read too: its last days enter the rest and the nights in a row of the first days, while its own
// problems are its own card's.
namespace RosterCheck {

constexpr int kDefaultMaxNights = WorkRules::kDefaultMaxNights;
constexpr int kMinRestHours = WorkRules::kMinRestHours;

// The gmemory field of the most nights in a row, and its value in a record (0, empty or a null
// record read as the default).
QString maxNightsField();
int maxNights(const Record& gmemory);

struct Options
{
    ShiftTimes times;
    int maxNights = kDefaultMaxNights;
    std::array<QString, 2> organisations { QStringLiteral("A"), QStringLiteral("B") };
    // The absence that covers a day for the worker a cell names, empty when none (Workcard::absenceOf).
    std::function<QString(int day, const QString& cell)> absenceOf;
    // The month's wishes by worker, as the card names him (Workcard::wishes).
    QHash<QString, MonthWishes> wishes;
    // The stored card of the month before, when there is one.
    struct Before
    {
        DayArray wt, wtk;
    };
    std::optional<Before> before;
};

// Every problem of the card of year/month held in wt (A) and wtk (B), by day, organisation and slot.
QVector<RosterProblem> check(int year, int month, const DayArray& wt, const DayArray& wtk, const Options& options);

// The checks of the card on display (its arrays, month and absences as ShowMonth left them, and the
// stored card of the month before), with the shift times, the limit and the organisation names of a
// gmemory record (a null one: the defaults).
QVector<RosterProblem> check(const Workcard& card, const Record& gmemory);

// The slot's name as the grid heads it: "Mattino Guardia", ..., "Pomeriggio Servizio".
QString slotName(int column);

} // namespace RosterCheck
