#pragma once

#include "common/Result.h"
#include "infobase/Record.h"
#include "common/DayArray.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>

class Cursor;
class Database;
namespace WeeklyPattern {
struct Rotation;
}

// Writing workers into the day rows of a card from their weekly patterns.
namespace Assignment {

// How a card names a worker: "ROSSI Mario" (surname in capitals, each word of the first name with
// a capital initial), both trimmed.
QString displayName(const QString& surname, const QString& name);

// Row 2..10 of the shift-kind vocabulary that a stored pattern value names (trimmed, case-blind,
// whole text); 0 for blanks or a text that names no row.
int serviceRow(const QString& pattern);
// The day-array columns a shift kind fills (row 8 "Mat.Guard.Pom.Guard." gives 1 and 2); empty for 0.
QVector<int> serviceColumns(int row);

// A worker's pattern read once: the shift kind of each weekday (Monday first) per organisation,
// for each week of the worker's cycle, and the days the worker is away.
struct StaffMember
{
    qint64 codice = 0;
    QString name; // display name
    std::array<int, 7> a {}; // wd01..wd07, the first week
    std::array<int, 7> b {}; // wd101..wd107
    QDate cycleStart; // the Monday of the first week, when there are later weeks
    QVector<std::array<int, 7>> laterA; // weeks 2.. of the cycle
    QVector<std::array<int, 7>> laterB;
    QSet<QDate> away; // absent: the slots of these days stay as they were
};
StaffMember staffMember(const Record& employee);
// The weeks 2.. of a rotation into the worker's pattern.
void applyRotation(StaffMember& worker, const WeeklyPattern::Rotation& rotation);

// One worker into days 1..GetDaysOfMonth of wt (A) and wtk (B), replacing what the slots held, each
// day from the week of the cycle it falls in. Days the worker is away, rows beyond the month, notes
// and holiday flags stay as they are.
void assign(const StaffMember& worker, int year, int month, DayArray& wt, DayArray& wtk);

// The workers the whole-staff generation takes: not deleted, escludi 0, ascending codice, with their
// rotations.
Result<QVector<StaffMember>> readStaff(const Database& db);
// The days of that month each worker is away (table absence).
Result<void> readAbsences(const Database& db, int year, int month, QVector<StaffMember>& staff);
// Every worker in turn, so that the highest code wins a slot several patterns name.
void generate(const QVector<StaffMember>& staff, int year, int month, DayArray& wt, DayArray& wtk);

// addemployeetomonthcardwork: the worker of that code (found by tag codice, where employee is left)
// into the arrays, with the worker's rotation and absences. ErrorKind::NotFound, nothing changed,
// when no worker has the code; a failed read of the rotation or absences changes nothing either.
Result<void>
addemployeetomonthcardwork(Cursor& employee, qint64 code, int year, int month, DayArray& wt, DayArray& wtk);

} // namespace Assignment
