#pragma once

#include "infobase/Record.h"
#include "common/DayArray.h"

// A month's arrangement copied onto another month, weekday on weekday: the first Monday of the
// one falls on the first Monday of the other, and so every day takes the duties of a day of the
// same weekday. A day whose aligned day falls outside the source month (before its first day or
// after its last) takes that weekday of the neighbouring week instead, so every day of the target
// month is filled. Only the five duties are copied: day notes belong to their dates.
namespace CardCopy {

// The day of the source month whose duties day `day` of the target month takes; 0 for a day
// beyond the target month's end or a period no card can have.
int sourceDay(int fromYear, int fromMonth, int toYear, int toMonth, int day);

// The duty slots of the target month's days in wt and wtk, from the source card's day texts.
// Day notes and rows beyond the target month's end are left as they are.
void fill(const Record& source, int toYear, int toMonth, DayArray& wt, DayArray& wtk);

} // namespace CardCopy
