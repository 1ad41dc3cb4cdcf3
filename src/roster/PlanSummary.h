#pragma once

#include "roster/Planner.h"
#include "roster/RosterCheck.h"

#include <array>

// What a plan changes, in the figures its preview shows for the card before and after it.
namespace PlanSummary {

struct Figures
{
    int findings = 0; // of the card check
    // By organisation and load (Planner::Load): the most loaded worker's count less the least
    // loaded's, over the year so far with this month, among the workers allowed there.
    std::array<std::array<int, Planner::Loads>, 2> spread {};
    int wishes = 0; // soft wishes of the month
    int wishesMet = 0;
};

// The card check's options for the input's month: its times, limit, names, absences, month before.
RosterCheck::Options checkOptions(const Planner::Input& input);

Figures of(const Planner::Input& input, const DayArray& wt, const DayArray& wtk);

// "3/2/2/1": nights, Saturdays, Sundays, holidays.
QString spreadText(const std::array<int, Planner::Loads>& spread);

} // namespace PlanSummary
