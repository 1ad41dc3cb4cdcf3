#pragma once

#include "roster/DayArray.h"
#include "roster/ShiftTimes.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>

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
};

// The checks of a month card: rest of at least 11 consecutive hours (D.Lgs. 66/2003 art. 7), no
// worker in two slots at once, no empty guard slot, no more nights in a row than allowed, nobody
// named on a day of absence. Both organisations count as one working life: a night at one and a
// morning at the other the day after is a short rest all the same. Only the card's own month is
// seen: a run of nights that began the month before counts from the 1st.
namespace RosterCheck {

constexpr int kDefaultMaxNights = 3;
constexpr int kMinRestHours = 11;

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
};

// Every problem of the card of year/month held in wt (A) and wtk (B), by day, organisation and slot.
QVector<RosterProblem> check(int year, int month, const DayArray& wt, const DayArray& wtk, const Options& options);

// The checks of the card on display (its arrays, month and absences as ShowMonth left them), with the
// shift times, the limit and the organisation names of a gmemory record (a null one: the defaults).
QVector<RosterProblem> check(const Workcard& card, const Record& gmemory);

// The slot's name as the grid heads it: "Mattino Guardia", ..., "Pomeriggio Servizio".
QString slotName(int column);

} // namespace RosterCheck
