#pragma once

#include "common/DayArray.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>
#include <QVector>

#include <array>

class Record;

// The synopsis of one card: per organisation and worker, the shifts of each kind on working days
// and on holidays, and what they are worth by the shift values of the global options.
namespace ShiftStatistics {

// Kinds in the order of the synopsis columns: morning guard, morning service, afternoon guard,
// afternoon service, night guard.
constexpr int Kinds = 5;

// Shift values in hundredths, so that totals add up exactly.
struct ShiftValues
{
    std::array<qint64, Kinds> working {};
    std::array<qint64, Kinds> holiday {};
    // n_matg, n_mats, n_pomg, n_poms, n_notg and their h_ twins of a gmemory record.
    static ShiftValues fromOptions(const Record& gmemory);
};

// One row of TLSTATUS: oac, turnista, the ten counts, the two totals and the note.
struct StatusRow
{
    QString oac;
    QString turnista;
    std::array<int, Kinds> n {};
    std::array<int, Kinds> h {};
    qint64 nTotalCents = 0;
    qint64 hTotalCents = 0;
    QString nota;

    double n_totale() const { return double(nTotalCents) / 100.0; }
    double h_totale() const { return double(hTotalCents) / 100.0; }
    qint64 totGenCents() const { return nTotalCents + hTotalCents; }
    bool operator==(const StatusRow&) const = default;
};

// The kind (0-4, the synopsis order) a slot column counts as; -1 for a column that is no shift.
constexpr int kindOfColumn(int column)
{
    switch (column) {
    case DayArray::MorningGuard:
        return 0;
    case DayArray::MorningService:
        return 1;
    case DayArray::AfternoonGuard:
        return 2;
    case DayArray::AfternoonService:
        return 3;
    case DayArray::NightGuard:
        return 4;
    default:
        return -1;
    }
}

// The synopsis's walk of a card: days 1 to 31 of wt (organisation orga), then of wtk (orga01); in
// each day the slots of columns 1, 2, 3, 6, 7. Every filled slot goes to add(row, day, holiday, kind)
// with the row of its organisation and worker, matched trimmed and case ignored through `index`, and
// appended to `rows` the first time with the forms met then. Row: anything with oac and turnista.
template <typename Row, typename Add>
void tally(QVector<Row>& rows,
    QHash<QString, int>& index,
    const DayArray& wt,
    const DayArray& wtk,
    const QString& orga,
    const QString& orga01,
    Add add)
{
    const std::pair<const DayArray*, QString> pages[] = { { &wt, orga.trimmed() }, { &wtk, orga01.trimmed() } };
    for (const auto& [days, organisation] : pages) {
        // Organisation key + a separator no trimmed name can hold + worker key.
        const QString orgKey = organisation.toCaseFolded() + QChar(0);
        for (int day = 1; day <= DayArray::Days; ++day) {
            const bool holiday = days->holiday(day) == 1;
            for (int column : DayArray::SlotColumns) {
                const QString name = days->text(day, column).trimmed();
                if (name.isEmpty())
                    continue;
                const QString key = orgKey + name.toCaseFolded();
                auto it = index.find(key);
                if (it == index.end()) {
                    it = index.insert(key, int(rows.size()));
                    Row row;
                    row.oac = organisation;
                    row.turnista = name;
                    rows.push_back(row);
                }
                add(rows[it.value()], day, holiday, kindOfColumn(column));
            }
        }
    }
}

// The rows of TLSTATUS in the order they are first met: days 1 to 31 of wt (organisation orga),
// then of wtk (orga01); in each day the slots of columns 1, 2, 3, 6, 7. Names and organisations
// match after trimming and ignoring case, on their whole length; a row keeps the form met first.
// Holiday flags are column 5 of each array; rows past the month's end count like any other.
QVector<StatusRow>
count(const DayArray& wt, const DayArray& wtk, const QString& orga, const QString& orga01, const ShiftValues& values);

// tlSinossi: the rows ordered by organisation, then worker (case ignored; ties keep their order).
QVector<StatusRow> sorted(QVector<StatusRow> rows);

// The 15 columns of tlSinossi, in order: Struttura, turnista, Fer_Mat_Gua ... Tot_Gen.
const QStringList& columnNames();
// A cell of tlSinossi: text for the first two columns, int for counts, double for the totals.
QVariant columnValue(const StatusRow& row, int column);
bool isTotalColumn(int column);

} // namespace ShiftStatistics
