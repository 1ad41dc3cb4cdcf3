#pragma once

#include "common/Result.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "reports/Report.h"
#include "reports/ShiftStatistics.h"

#include <QDate>
#include <QSet>
#include <QVector>

// The program's report layouts, each built from the records it is handed, and the record sets
// the print forms hand them.
namespace ReportLayouts {

QString monthName(int month); // "Marzo"; empty outside 1..12
QString period(int year, int month); // "Marzo 2024"

// r01_a_workmonthsheet (organisation 1, days g01..g31) or r01_b_workmonthsheet (2, k01..k31):
// the month of one card, one row per day of the month, holidays shaded, the card note at the foot.
Report worksheet(const Record& card,
    int organisation,
    const QString& orgName,
    const QSet<QDate>& localHolidays,
    const QDateTime& printedAt);
// r02_workmonthsheet_sinossi: the rows of tlSinossi grouped by organisation, with their totals.
Report sinossi(const QVector<ShiftStatistics::StatusRow>& tlSinossi, const QString& period, const QDateTime& printedAt);
// r02_turnisti: the rows of cListOfT with phones and the weekly pattern of both organisations.
Report workers(const QVector<Record>& cListOfT, const QString& orga, const QString& orga01, const QDateTime& printedAt);
// r02_listautenti: the rows of LUsers; never a password or its digest.
Report users(const QVector<Record>& lUsers, const QDateTime& printedAt);

} // namespace ReportLayouts

namespace ReportData {
// Every worker not deleted (excluded ones too), by surname then first name as stored.
QVector<Record> cListOfT(QVector<Record> employees);
Result<QVector<Record>> cListOfT(const Database& infoBase);
// Every user not deleted, by role then code.
QVector<Record> lUsers(QVector<Record> users);
Result<QVector<Record>> lUsers(const Database& infoBase);
} // namespace ReportData
