#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// The program's Italian vocabulary, padded to the widths every reader and stored pattern expect.
struct WorkType
{
    QString description; // 27 characters
    QString code; // 3 characters
};

struct Vocabulary
{
    QStringList yearmonth; // 12 rows, 10 wide; row n is month n
    QStringList dayofweek; // 8 rows, 10 wide; row 1 blank, then Monday..Sunday
    QStringList service; // 10 rows, 20 wide; row 1 blank (no fixed duty)
    QVector<WorkType> worktype; // 13 rows
};

// Fills (and refills) the vocabulary; the same values at every call.
const Vocabulary& Support();

// Weekday name with a capital first letter, no padding; empty for an invalid date.
QString GetWeekDay(const QDate& date);

// Saturdays, Sundays, 15 August, 25 and 26 December; false for an invalid date.
bool IsHoliday(const QDate& date);
// 15 August, 25 and 26 December, whatever the weekday; false for an invalid date.
bool IsFixedHoliday(const QDate& date);

// Days of a month of the Gregorian calendar; 0 for a month outside 1..12.
int GetDaysOfMonth(int year, int month);
