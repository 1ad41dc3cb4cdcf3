#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/ShiftStatistics.h"
#include "reports/Spreadsheet.h"
#include "common/DayArray.h"
#include "roster/MonthGrid.h"
#include "roster/PlanSource.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>

class Database;
class Record;

// The ledger of a year: per organisation and worker, the shifts of each kind over the year's cards,
// split by working days, Saturdays, Sundays and holidays, what they are worth (as the synopsis of
// each month counts them, added up) and how far each worker stands from the mean of the
// organisation's team, so that nights and holidays can be shared fairly.
namespace YearLedger {

using DayKind = MonthGrid::DayKind;
using enum MonthGrid::DayKind;
using MonthGrid::dayKind;
using MonthGrid::DayKinds;

struct Row
{
    QString oac;
    QString turnista;
    // counts[day kind][shift kind], shift kinds in the synopsis order (morning guard, morning
    // service, afternoon guard, afternoon service, night guard).
    std::array<std::array<int, ShiftStatistics::Kinds>, DayKinds> counts {};
    qint64 valueCents = 0; // working-day and holiday values, as the synopsis totals them
    // Differences from the mean of the rows of the same organisation.
    double shiftsFromMean = 0;
    double nightsFromMean = 0;
    double festiveFromMean = 0;
    double valueFromMean = 0;

    int shifts() const; // every shift of the year
    int nights() const; // night guards, on any day
    int festive() const; // shifts on Saturdays, Sundays and holidays
    int onDays(DayKind kind) const;
    int ofKind(int shiftKind) const; // one kind on every day
    double value() const { return double(valueCents) / 100.0; }
};

struct Ledger
{
    int year = 0;
    QVector<int> months; // the months that have a card, ascending
    QVector<Row> rows; // by organisation, then worker
    // Organisation and worker to their row while months are added: the rows in the order met.
    QHash<QString, int> index;
};

// Adds one card of the year: its day arrays with the holiday flags of the month grid and the
// month's archive holidays. Names match as in the synopsis; a row keeps the form met first.
void addMonth(Ledger& ledger,
    int month,
    const DayArray& wt,
    const DayArray& wtk,
    const QSet<QDate>& localHolidays,
    const QString& orga,
    const QString& orga01,
    const ShiftStatistics::ShiftValues& values);
// Per organisation and worker (PlanSource::nameKey), the nights and the Saturdays, Sundays and
// holidays worked on the year's cards before `month`: what the planner shares fairly.
Result<PlanSource::LedgerBefore> before(const Database& infoBase, int year, int month);
// Orders the rows and works out the differences from each team's mean.
void finish(Ledger& ledger);

// Every card of the year that is not deleted, read from the information base with its holidays;
// names and values from the gmemory record. A Database error when a card cannot be read.
Result<Ledger> compute(const Database& infoBase, int year, const Record& gmemory);

// Columns: Struttura, turnista, five kinds on each kind of day, totals, value and the differences.
const QStringList& columnNames();
QString columnGroup(int column); // "Feriali", "Sabati", ... above the counts; empty elsewhere
// A cell: text for the first two columns, int for counts, double for the value and differences.
QVariant columnValue(const Row& row, int column);
bool isDecimalColumn(int column);

Spreadsheet::Sheet sheet(const Ledger& ledger);
QString text(const Ledger& ledger); // aligned columns for the terminal
QString csv(const Ledger& ledger, Spreadsheet::CsvLocale locale);
// The printed ledger: landscape, grouped by organisation, fitted to the page width.
Report report(const Ledger& ledger, const QDateTime& printedAt);

} // namespace YearLedger
