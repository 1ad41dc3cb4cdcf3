#pragma once

#include "common/Result.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Tables in the dBASE/FoxPro file format: a .DBF file with, for memo fields, an .FPT file beside it.
// The reader is strict: a file that does not add up is refused with a message naming the file, the
// record and the field, never read in part. Compound index files are left alone; the rows are read
// in file order.
namespace Dbf {

struct Column
{
    QString name; // as the file spells it, in upper case
    char type = 'C'; // C N F D T L M I Y B
    int length = 0;
    int decimals = 0;
};

// One record's values in column order: C and M as QString (C keeps its blanks), N and F as double
// (qlonglong when the column has no decimals), Y and B as double, I as qlonglong, D as QDate, T as
// QDateTime (local time, to the millisecond), L as bool; a blank value is a null QVariant.
struct Row
{
    bool deleted = false;
    QVector<QVariant> values;
};

struct Table
{
    QString path;
    QVector<Column> columns;
    QVector<Row> rows;
    int column(const QString& name) const; // -1 when missing; compared without case
};

// The table file of that name in `folder` (NAME.DBF, any case); empty when there is none.
QString findTable(const QString& folder, const QString& name);

// Reads `dbfPath` and, when it has memo fields, the .FPT file of the same name beside it (any case).
Result<Table> read(const QString& dbfPath);

// Writes a table in Visual FoxPro form (code page Windows-1252, memo fields in an .FPT beside it).
// Refuses a file that is already there, a value that does not fit its column and a text the code
// page cannot hold.
Result<void> write(const QString& dbfPath, const QVector<Column>& columns, const QVector<Row>& rows);

// Windows-1252, which the files of the earlier stations use when they say nothing else.
QString fromWindows1252(const QByteArray& bytes);
// False when a character has no place in the code page.
bool toWindows1252(const QString& text, QByteArray* out);

} // namespace Dbf
