#pragma once

#include "common/Result.h"
#include "common/DayArray.h"
#include "reports/ShiftStatistics.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Tables for spreadsheets: XLSX workbooks whose numbers stay numbers (libxlsxwriter), and CSV lines
// either plain (comma, decimal point) or for Italian spreadsheets (semicolon, decimal comma).
namespace Spreadsheet {

// One sheet: a heading row and rows of cells. A cell is a QString, an int or qint64 (a whole
// number), a double (shown with two decimals) or a QDate; a null QVariant leaves the cell empty.
struct Sheet
{
    QString name;
    QStringList headers;
    QVector<QVector<QVariant>> rows;
};

// Writes the workbook to path as a whole: the file appears complete or not at all (an earlier one
// stays). Fails with an Io error naming the file.
Result<void> writeXlsx(const QVector<Sheet>& sheets, const QString& path);

// A sheet name Excel accepts (at most 31 characters, none of []:*?/\), unlike every name in taken.
QString sheetName(const QString& wanted, const QStringList& taken);

enum class CsvLocale {
    Plain, // comma between fields, decimal point
    Italian, // semicolon between fields, decimal comma
};
// "it" for Italian; anything else plain.
CsvLocale csvLocale(const QString& name);
QChar csvSeparator(CsvLocale locale);
// A field quoted when it holds the separator, a quote or a line break, or surrounding blanks. For the
// Italian spreadsheets a text that begins with =, +, -, @, a tab or a carriage return gets a leading
// apostrophe, so that it is never run as a formula; the plain CSV is written as it stands.
QString csvField(const QString& text, CsvLocale locale);
// A line of fields with its line end.
QString csvLine(const QStringList& cells, CsvLocale locale);
// A total with two decimals, in the locale's decimal mark.
QString csvNumber(double value, CsvLocale locale);
// The sheet as CSV: headers, then rows (doubles with two decimals, dates as dd/mm/yyyy).
QString csv(const Sheet& sheet, CsvLocale locale);
// What a CSV file of that locale starts with: Italian spreadsheets read UTF-8 only after its mark.
QByteArray csvFileStart(CsvLocale locale);

// tlSinossi as a sheet: the 15 columns, counts as whole numbers and totals as numbers.
Sheet statistics(const QVector<ShiftStatistics::StatusRow>& tlSinossi, const QString& name);
// One organisation's page of a card: a row per day of the month with its number, date, weekday,
// holiday mark, the five slots and the day's note. Days need the holiday flags of the month grid.
Sheet card(const DayArray& days, int year, int month, const QString& name);
// Both pages, each on a sheet named after its organisation.
QVector<Sheet>
card(const DayArray& wt, const DayArray& wtk, int year, int month, const QString& orga, const QString& orga01);

} // namespace Spreadsheet
