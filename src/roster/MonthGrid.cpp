/*
 * Lays out a month's day labels and holiday flags, and sorts single days into working days,
 * Saturdays, Sundays and holidays. ShowMonth sets the flags on both pages; dayKind takes such a
 * flag and works out what kind of day lies behind it.
 */
#include "roster/MonthGrid.h"

#include "common/Vocabulary.h"

namespace MonthGrid {

MonthLabels ShowMonth(int year, int month, const QSet<QDate>& localHolidays, DayArray& wt, DayArray& wtk, DayLabels& dd)
{
    const int days = GetDaysOfMonth(year, month);
    MonthLabels labels;
    // Clears all 31 days first, so flags and labels of a longer month do not linger past the end
    // of a shorter one.
    for (int k = 1; k <= DayArray::Days; ++k) {
        // Days 1-27 always show their number; 28-31 only when the month has them.
        labels[k - 1].text = (k <= 27 || k <= days) ? QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : QString();
        dd[k - 1].clear();
        wt.setHoliday(k, 0);
        wtk.setHoliday(k, 0);
    }
    for (int j = 1; j <= days; ++j) {
        const QDate date(year, month, j);
        bool holiday = IsHoliday(date);
        const QString abbreviation = GetWeekDay(date).left(2).trimmed();
        DayLabel& label = labels[j - 1];
        label.text += QLatin1Char(' ') + abbreviation;
        // dd carries the abbreviation twice: a label "05 Ma" becomes "05 Ma Ma".
        dd[j - 1] = label.text + QLatin1Char(' ') + abbreviation;
        if (!holiday)
            holiday = localHolidays.contains(date);
        if (holiday) {
            wt.setHoliday(j, 1);
            wtk.setHoliday(j, 1);
        }
        label.holiday = holiday;
        label.inMonth = true;
    }
    return labels;
}

DayKind dayKind(const QDate& date, bool holidayFlag, const QSet<QDate>& localHolidays)
{
    if (!holidayFlag)
        return Working;
    // Tested before the weekend, so 25 December on a Sunday is a Holiday. A flagged day without a
    // valid date lands here too.
    if (!date.isValid() || localHolidays.contains(date) || IsFixedHoliday(date))
        return Holiday;
    if (date.dayOfWeek() == Qt::Sunday)
        return Sunday;
    if (date.dayOfWeek() == Qt::Saturday)
        return Saturday;
    // Flagged by the month grid but neither weekend nor a known holiday: still not a working day.
    return Holiday;
}

} // namespace MonthGrid
