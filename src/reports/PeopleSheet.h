#pragma once

#include "archives/AbsenceArchive.h"
#include "common/Result.h"
#include "reports/Report.h"
#include "roster/WorkerShifts.h"

#include <QDateTime>
#include <QMap>
#include <QPageSize>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;
class Record;

// The month on the wall by person: a row per worker, a column per day, each cell the worker's
// shifts of the day at both organisations as short codes ("MGA": morning guard at A) or the initial
// of the kind of absence, weekends and holidays shaded, landscape on one sheet.
namespace PeopleSheet {

struct Person
{
    QString name; // as the card names them
    QMap<int, QStringList> codes; // day to the codes of that day, in the day's order
    QMap<int, QString> away; // day to the initial of the absence
};

struct Month
{
    int year = 0;
    int month = 0;
    QString orga;
    QString orga01;
    QSet<int> shadedDays; // Saturdays, Sundays and holidays
    QVector<Person> people; // in the Italian order
};

// "MG", "PG", "NG", "MS", "PS" for columns 1, 2, 3, 6, 7 with "A" or "B" after.
QString code(int organisation, int column);

// The people of a card: the registry's workers that are not deleted and every other name on it.
// workers: display names of the registry; absences: of the month, with the workers' names by code.
Month build(const WorkerShifts::MonthCard& card,
    const QString& orga,
    const QString& orga01,
    const QStringList& workers,
    const QVector<Absence>& absences,
    const QHash<qint64, QString>& names,
    const QSet<QDate>& holidays);
// The same read from the base; ErrorKind::NotFound when the month has no card.
Result<Month> compute(const Database& db, int year, int month, const Record& gmemory);

Report report(const Month& month, QPageSize::PageSizeId paper, const QDateTime& printedAt);

} // namespace PeopleSheet
