#pragma once

#include "roster/DayArray.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <array>

// ShowMonth without the widgets: the day labels of both pages, dd, and the holiday flags.
struct DayLabel
{
    QString text; // "05 Ma"; the bare number on a card of month 0; empty beyond the month
    bool holiday = false; // red when in the month and a holiday, green otherwise
    bool inMonth = false; // false: white on white
};
using MonthLabels = std::array<DayLabel, DayArray::Days>;

namespace MonthGrid {
// localHolidays: the dates of lmh (rows not deleted).
MonthLabels
ShowMonth(int year, int month, const QSet<QDate>& localHolidays, DayArray& wt, DayArray& wtk, DayLabels& dd);
} // namespace MonthGrid
