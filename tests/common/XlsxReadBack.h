#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// A workbook as an independent reader (python3-openpyxl) sees it: every sheet with its cells, each
// cell the Python type of its value ("int", "float", "str", "datetime", "NoneType"), the value and
// its number format.
struct XlsxCell
{
    QString type;
    QVariant value;
    QString format;
};
struct XlsxSheet
{
    QString name;
    QVector<QVector<XlsxCell>> rows;
};
// Empty with why set when the file cannot be read.
QVector<XlsxSheet> readXlsxBack(const QString& file, QString* why);
// The sheets as lines "Sheet!A1 int 3" for messages and contains-checks.
QString xlsxDump(const QVector<XlsxSheet>& sheets);
