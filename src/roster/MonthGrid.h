#pragma once

#include "common/DayArray.h"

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
// Where a day counts. A holiday of the archive or of the fixed days (15 August, 25 and 26
// December) counts as a holiday even on a weekend; other days flagged as holidays count as
// Saturday or Sunday; the rest as working days.
enum DayKind { Working, Saturday, Sunday, Holiday };
constexpr int DayKinds = 4;
DayKind dayKind(const QDate& date, bool holidayFlag, const QSet<QDate>& localHolidays);

// localHolidays: the dates of lmh (rows not deleted).
MonthLabels
ShowMonth(int year, int month, const QSet<QDate>& localHolidays, DayArray& wt, DayArray& wtk, DayLabels& dd);
} // namespace MonthGrid
