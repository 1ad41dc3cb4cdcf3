/*
 * Maps each day of a target month to a source day of the same weekday and copies that day's duty
 * texts on both pages. The lock copying in CardLocks uses the same mapping, so a copied lock lands
 * where its duty does.
 */
#include "roster/CardCopy.h"

#include "roster/CardStore.h"

#include <QDate>

namespace CardCopy {

namespace {
// 1-7: the day of the month of its first Monday.
int firstMonday(const QDate& first) { return (8 - first.dayOfWeek()) % 7 + 1; }
} // namespace

int sourceDay(int fromYear, int fromMonth, int toYear, int toMonth, int day)
{
    const QDate from(fromYear, fromMonth, 1);
    const QDate to(toYear, toMonth, 1);
    if (!from.isValid() || !to.isValid() || day < 1 || day > to.daysInMonth())
        return 0;
    // January 2024 starts on a Monday and February's first Monday is the 5th: 1 February gives 1 -
    // 5 + 1 = -3, then 4 January, both Thursdays.
    int s = day - firstMonday(to) + firstMonday(from);
    while (s < 1)
        s += 7;
    while (s > from.daysInMonth())
        s -= 7;
    return s;
}

void fill(const Record& source, int toYear, int toMonth, DayArray& wt, DayArray& wtk)
{
    const int fromYear = int(source.integer(Field::anno));
    const int fromMonth = int(source.integer(Field::mese));
    DayArray fromA, fromB;
    CardStore::GetData(source, fromA, fromB);
    for (int day = 1; day <= DayArray::Days; ++day) {
        const int s = sourceDay(fromYear, fromMonth, toYear, toMonth, day);
        if (s == 0)
            continue;
        for (int column : DayArray::SlotColumns) {
            wt.setText(day, column, fromA.text(s, column));
            wtk.setText(day, column, fromB.text(s, column));
        }
    }
}

} // namespace CardCopy
