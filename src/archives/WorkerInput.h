#pragma once

#include "archives/WeeklyPattern.h"
#include "archives/WorkerLimits.h"
#include "common/Result.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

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

// The worker's limits as the registry form shows them: each typed one replaces the stored one.
enum class Limit { MaxShifts, MaxNights, Organisations, Columns };
struct LimitSpec
{
    Limit limit;
    QString option; // "--max-turni"
    QString label; // "Turni al Mese al massimo"
};
const QVector<LimitSpec>& limitSpecs();
struct LimitEdit
{
    std::optional<int> maxShifts;
    std::optional<int> maxNights;
    std::optional<std::array<bool, 2>> organisations;
    std::optional<QSet<int>> columns;
    bool isEmpty() const { return !maxShifts && !maxNights && !organisations && !columns; }
    void applyTo(WorkerLimit& limit) const;
};
// One limit typed into `edit` (organisations by letter or name), or why it is refused.
Result<void>
typedLimit(LimitEdit& edit, const LimitSpec& spec, const QString& typed, const QString& orgaA, const QString& orgaB);
// The limits in one line, only those that limit ("al massimo 18 turni; solo B"); empty when free.
QString limitSummary(const WorkerLimit& limit, const QString& orgaA, const QString& orgaB);
// A limit as show prints it.
QString limitText(const WorkerLimit& limit, const LimitSpec& spec, const QString& orgaA, const QString& orgaB);

// What a worker gets beyond its fields: the weeks of its rotation (weeks 0 leaves the cycle as it
// is) and its limits.
struct Cycle
{
    int weeks = 0;
    QDate start;
    QHash<int, QStringList> later; // week (2..8) -> its fourteen typed texts
    LimitEdit limits;
};
// The first Monday of a cycle as typed or as a spreadsheet keeps it: dd-mm-yyyy, yyyy-mm-dd, or
// the spreadsheet's day number.
Result<QDate> typedStart(const QString& typed);
// "T1;T2;...;T14" of a later week: organisation A Monday..Sunday, then B.
Result<QStringList> weekTexts(const QString& typed);

// Sets the values and the cycle on the registry's open edit (beginAdding or beginEditing done);
// `values` by field name, already converted.
Result<void> apply(EmployeeRegistry& registry, const QHash<QString, QVariant>& values, const Cycle& cycle);

// A sheet of workers: one header row, one worker a row. Headers are the registry's labels: Cognome,
// Nome, Escludi, the other fields' labels, each day of a pattern as "<organisation> <day>" (the
// organisation's name in the global options, or A and B), the rotation as "Settimane", "dal lunedì"
// and "Settimana N <organisation> <day>", and the limits' labels.
struct SheetRow
{
    int row = 0; // 1-based, as the spreadsheet counts (the header is row 1)
    QHash<QString, QVariant> values;
    WeeklyPattern::Rotation rotation; // one week when the sheet gives no later one
    WorkerLimit limit;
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
// Adds the rows through the registry, which gives each its code, in one write. Returns how many were
// stored; on a failure none is, and the error names the row when one is at fault.
Result<int> store(EmployeeRegistry& registry, const QVector<SheetRow>& rows);

// Reads a spreadsheet's first sheet (FILE.xlsx) or a CSV file (comma or semicolon) as rows of texts.
Result<QVector<QStringList>> readSheet(const QString& file);

} // namespace WorkerInput
