#pragma once

#include "archives/ShiftTimes.h"

#include <QString>

#include <array>

class DayArray;

// Who may take a duty slot of a day, as the worker drop-down tells it: a worker away that day, one
// already on a shift that overlaps the slot, or one whose rest next to another shift of the card
// (either organisation) would be under 11 hours. A mark, never a refusal: the user chooses.
namespace SlotCandidates {

struct Mark
{
    enum class Kind { Free, Absent, Busy, Resting };
    Kind kind = Kind::Free;
    QString reason; // Italian, for the tool tip; empty when free
    // " (assente)", " (già in turno)", " (a riposo)" after the name in the list; empty when free.
    QString suffix() const;
};

struct Card
{
    int year = 0;
    int month = 0;
    const DayArray* wt = nullptr; // organisation A
    const DayArray* wtk = nullptr; // organisation B
    // The stored card of the month before, when there is one: its last day counts for the 1st.
    const DayArray* beforeWt = nullptr;
    const DayArray* beforeWtk = nullptr;
    ShiftTimes times;
    std::array<QString, 2> organisations { QStringLiteral("A"), QStringLiteral("B") };
    QString absence; // the absence that covers the day for this worker, empty when none
};

// The mark of `worker` for the slot (page 'A' or 'B', day, column 1, 2, 3, 6 or 7) of the card; the
// slot's own value does not count against him.
Mark of(const Card& card, char page, int day, int column, const QString& worker);

} // namespace SlotCandidates
