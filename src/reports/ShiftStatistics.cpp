/*
 * Turns the two day arrays of a card into rows of shift counts and worth, then orders those rows
 * and serves them cell by cell. ShiftValues::fromOptions() supplies the unit values, count() adds
 * them up through tally(), and sorted() orders the result. Column names, total columns and cell
 * values share one numbering from 0 to 14, so a change to one must be carried to the others.
 */
#include "reports/ShiftStatistics.h"

#include "common/Collation.h"
#include "infobase/Record.h"

#include <QHash>

#include <algorithm>

namespace ShiftStatistics {

namespace {

const char* const kWorkingFields[Kinds] = { "n_matg", "n_mats", "n_pomg", "n_poms", "n_notg" };
const char* const kHolidayFields[Kinds] = { "h_matg", "h_mats", "h_pomg", "h_poms", "h_notg" };

} // namespace

ShiftValues ShiftValues::fromOptions(const Record& gmemory)
{
    ShiftValues v;
    // A null record leaves every value at zero: shifts are still counted, but the totals stay 0.
    if (gmemory.isNull())
        return v;
    for (int k = 0; k < Kinds; ++k) {
        // Rounding, not truncation, matters: 1.15 * 100.0 is slightly below 115 in binary, and
        // must still give 115.
        v.working[k] = qRound64(gmemory.number(QString::fromLatin1(kWorkingFields[k])) * 100.0);
        v.holiday[k] = qRound64(gmemory.number(QString::fromLatin1(kHolidayFields[k])) * 100.0);
    }
    return v;
}

QVector<StatusRow>
count(const DayArray& wt, const DayArray& wtk, const QString& orga, const QString& orga01, const ShiftValues& values)
{
    QVector<StatusRow> rows;
    QHash<QString, int> index;
    // tally() finds or creates the row; the lambda only adds to it. Two holiday shifts of a kind
    // worth 150 make h[kind] 2 and hTotalCents 300.
    tally(rows, index, wt, wtk, orga, orga01, [&](StatusRow& row, int, bool holiday, int kind) {
        if (holiday) {
            ++row.h[kind];
            row.hTotalCents += values.holiday[kind];
        } else {
            ++row.n[kind];
            row.nTotalCents += values.working[kind];
        }
    });
    return rows;
}

QVector<StatusRow> sorted(QVector<StatusRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const StatusRow& a, const StatusRow& b) {
        if (const int c = Collation::compare(a.oac.trimmed(), b.oac.trimmed()); c != 0)
            return c < 0;
        return Collation::less(a.turnista.trimmed(), b.turnista.trimmed());
    });
    return rows;
}

const QStringList& columnNames()
{
    static const QStringList names { QStringLiteral("Struttura"),
        QStringLiteral("turnista"),
        QStringLiteral("Fer_Mat_Gua"),
        QStringLiteral("Fer_Mat_Ser"),
        QStringLiteral("Fer_Pom_Gua"),
        QStringLiteral("Fer_Pom_Ser"),
        QStringLiteral("Fer_Not_Gua"),
        QStringLiteral("n_totale"),
        QStringLiteral("Fes_Mat_Gua"),
        QStringLiteral("Fes_Mat_Ser"),
        QStringLiteral("Fes_Pom_Gua"),
        QStringLiteral("Fes_Pom_Ser"),
        QStringLiteral("Fes_Not_Gua"),
        QStringLiteral("h_totale"),
        QStringLiteral("Tot_Gen") };
    return names;
}

bool isTotalColumn(int column) { return column == 7 || column == 13 || column == 14; }

QVariant columnValue(const StatusRow& row, int column)
{
    switch (column) {
    case 0:
        return row.oac;
    case 1:
        return row.turnista;
    case 7:
        return row.n_totale();
    case 13:
        return row.h_totale();
    case 14:
        return double(row.totGenCents()) / 100.0;
    default:
        break;
    }
    // Counts sit in kind order after their offset: column 4 reads n[2], column 10 reads h[2].
    if (column >= 2 && column <= 6)
        return row.n[column - 2];
    if (column >= 8 && column <= 12)
        return row.h[column - 8];
    return {};
}

} // namespace ShiftStatistics
