#pragma once

#include "common/Result.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class EmployeeRegistry;
class Database;

// A worker's fields typed outside the registry form (brivo-cli, a spreadsheet of the staff), held
// to the form's rules: its widths, upper case where it types upper case, the postal code in digits,
// sex M or F, the pattern as one of the service texts, and the weeks of the rotation.
namespace WorkerInput {

enum class Kind { Text, Upper, Digits, Sex, Flag, Pattern, Memo };

struct FieldSpec
{
    QString field; // the employee field
    QString option; // the brivo-cli option, "--cognome"
    QString label; // as the registry form shows it ("Cognome", "Lunedì" of a pattern)
    Kind kind = Kind::Text;
    int maxLength = 0;
};

// Every field the registry form edits, in the form's order; the pattern's fourteen last.
const QVector<FieldSpec>& specs();
const FieldSpec* byOption(const QString& option);

// The stored form of a typed value, or why it is refused (Italian, without the field's name).
Result<QVariant> convert(const FieldSpec& spec, const QString& typed);
// The stored text of a pattern value: a service text (case and blanks ignored), "" or "-" for none.
Result<QString> patternText(const QString& typed);

// What a worker gets beyond its fields: the weeks of its rotation. weeks 0 leaves the cycle as it is.
struct Cycle
{
    int weeks = 0;
    QDate start;
    QHash<int, QStringList> later; // week (2..8) -> its fourteen typed texts
};
// "T1;T2;...;T14" of a later week: organisation A Monday..Sunday, then B.
Result<QStringList> weekTexts(const QString& typed);

// Sets the values and the cycle on the registry's open edit (beginAdding or beginEditing done);
// `values` by field name, already converted.
Result<void> apply(EmployeeRegistry& registry, const QHash<QString, QVariant>& values, const Cycle& cycle);

// A sheet of workers: one header row, one worker a row. Headers are the registry's labels: Cognome,
// Nome, Escludi, the other fields' labels, and each day of a pattern as "<organisation> <day>" (the
// organisation's name in the global options, or A and B).
struct SheetRow
{
    int row = 0; // 1-based, as the spreadsheet counts (the header is row 1)
    QHash<QString, QVariant> values;
};
struct SheetCheck
{
    QVector<SheetRow> rows;
    QStringList refused; // "riga R, colonna C (Header): why"
};
SheetCheck checkSheet(const QVector<QStringList>& cells, const QString& orgaA, const QString& orgaB);
// The same, with the names the registry holds already (or the sheet twice) refused as it refuses them.
SheetCheck
checkSheet(EmployeeRegistry& registry, const QVector<QStringList>& cells, const QString& orgaA, const QString& orgaB);
// Adds the rows through the registry, which gives each its code. Returns how many were stored; on a
// failure the rows before it stay, and the error names the row.
Result<int> store(EmployeeRegistry& registry, const QVector<SheetRow>& rows);

// Reads a spreadsheet's first sheet (FILE.xlsx) or a CSV file (comma or semicolon) as rows of texts.
Result<QVector<QStringList>> readSheet(const QString& file);

} // namespace WorkerInput
