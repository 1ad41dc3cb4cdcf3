/*
 * Adds up the shifts of a year's monthly cards by organisation and worker, and lays the result out
 * as a sheet, CSV, plain text or a printed report. compute() reads the cards, passes each to
 * addMonth() and closes with finish(), which sorts the rows and sets the distances from each
 * organisation's mean. before() uses the same addMonth() but needs only counts, so it skips
 * finish(). Sheet, CSV and text share one column numbering through columnNames() and
 * columnValue(); the report builds its own columns and relies on the order finish() leaves.
 */
#include "reports/YearLedger.h"
#include "common/FileNames.h"

#include "common/Collation.h"
#include "common/Vocabulary.h"
#include "common/TextTable.h"
#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "roster/CardStore.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace YearLedger {

namespace {

constexpr int kNight = ShiftStatistics::kindOfColumn(DayArray::NightGuard);

// These arrays are indexed by the DayKind value, so their order must follow that enum: working
// days, Saturdays, Sundays, holidays.
const char* const kDayPrefix[DayKinds] = { "Fer", "Sab", "Dom", "Fes" };
// One of these names has an accented letter, so they are read with fromUtf8; the plain prefixes
// and suffixes go through QLatin1String.
const char* const kDayGroup[DayKinds] = { "Feriali", "Sabati", "Domeniche", "Festività" };
const char* const kKindSuffix[ShiftStatistics::Kinds] = { "Mat_Gua", "Mat_Ser", "Pom_Gua", "Pom_Ser", "Not_Gua" };

// Each position is built on the one before. With four day kinds and five shift kinds the counts
// take columns 2 to 21, the three totals 22 to 24, the value 25 and the differences 26 to 29,
// which makes 30 columns.
constexpr int kFirstCount = 2;
constexpr int kTotals = kFirstCount + DayKinds * ShiftStatistics::Kinds; // Turni, Notti, Festivi
constexpr int kValue = kTotals + 3;
constexpr int kDifferences = kValue + 1; // four of them
constexpr int kColumns = kDifferences + 4;

// Groups rows by organisation without regard to case or surrounding blanks, so "Alfa " and "alfa"
// fall in one group.
QString matchKey(const QString& text) { return text.trimmed().toCaseFolded(); }

QString decimal(double v) { return QString::number(v, 'f', 2); }

QString cellText(const Row& row, int column)
{
    const QVariant v = columnValue(row, column);
    return isDecimalColumn(column) ? decimal(v.toDouble()) : v.toString();
}

} // namespace

// counts is indexed by day kind first and shift kind second: this adds up one day kind over its
// shifts, while ofKind() adds up one shift kind over the days.
int Row::onDays(DayKind kind) const
{
    int n = 0;
    for (int v : counts[kind])
        n += v;
    return n;
}

int Row::ofKind(int shiftKind) const
{
    int n = 0;
    for (const auto& day : counts)
        n += day[shiftKind];
    return n;
}

int Row::shifts() const
{
    int n = 0;
    for (int d = 0; d < DayKinds; ++d)
        n += onDays(DayKind(d));
    return n;
}

int Row::nights() const { return ofKind(kNight); }

// addMonth() puts a shift under a single day kind, so a holiday that falls on a Saturday is not
// counted twice here.
int Row::festive() const { return onDays(Saturday) + onDays(Sunday) + onDays(Holiday); }

// ledger.year must be set first, because the date of each shift is built from it. Call this before
// finish(), which drops the index and fixes the means. A second call for the same month lists the
// month once but adds its shifts again.
void addMonth(Ledger& ledger,
    int month,
    const DayArray& wt,
    const DayArray& wtk,
    const QSet<QDate>& localHolidays,
    const QString& orga,
    const QString& orga01,
    const ShiftStatistics::ShiftValues& values)
{
    if (!ledger.months.contains(month)) {
        ledger.months.push_back(month);
        std::sort(ledger.months.begin(), ledger.months.end());
    }
    ShiftStatistics::tally(
        ledger.rows, ledger.index, wt, wtk, orga, orga01, [&](Row& row, int day, bool holiday, int shiftKind) {
            ++row.counts[dayKind(QDate(ledger.year, month, day), holiday, localHolidays)][shiftKind];
            // The value follows the holiday flag, as the synopsis of the month counts it.
            row.valueCents += holiday ? values.holiday[shiftKind] : values.working[shiftKind];
        });
}

// Sorts the rows, then takes the means per organisation in one pass. Workers with 10, 12 and 14
// shifts have a mean of 12 and get differences of -2, 0 and 2. Adding months afterwards would
// leave these differences out of date.
void finish(Ledger& ledger)
{
    ledger.index.clear(); // the rows move
    std::stable_sort(ledger.rows.begin(), ledger.rows.end(), [](const Row& a, const Row& b) {
        if (const int c = Collation::compare(a.oac.trimmed(), b.oac.trimmed()); c != 0)
            return c < 0;
        return Collation::less(a.turnista.trimmed(), b.turnista.trimmed());
    });
    // Each turn handles one organisation, from i up to end. Only neighbouring rows are compared,
    // so the sort above must come first.
    for (int i = 0; i < ledger.rows.size();) {
        const QString key = matchKey(ledger.rows[i].oac);
        int end = i;
        double shifts = 0, nights = 0, festive = 0, value = 0;
        for (; end < ledger.rows.size() && matchKey(ledger.rows[end].oac) == key; ++end) {
            shifts += ledger.rows[end].shifts();
            nights += ledger.rows[end].nights();
            festive += ledger.rows[end].festive();
            value += ledger.rows[end].value();
        }
        // At least 1, since row i always matches its own key; the divisions below cannot meet a
        // zero.
        const double n = end - i;
        for (int r = i; r < end; ++r) {
            Row& row = ledger.rows[r];
            row.shiftsFromMean = row.shifts() - shifts / n;
            row.nightsFromMean = row.nights() - nights / n;
            row.festiveFromMean = row.festive() - festive / n;
            row.valueFromMean = row.value() - value / n;
        }
        i = end;
    }
}

// Gives what each worker has already done in the months of the year before `month`, apart for the
// two organisations. For month 4 it counts cards 1 to 3; for month 1 no card passes and the counts
// stay empty.
Result<PlanSource::LedgerBefore> before(const Database& db, int year, int month)
{
    PlanSource::LedgerBefore out;
    auto cards = db.selectAll(Table::monthcrd);
    if (!cards)
        return cards.error();
    // Default values are enough: addMonth() needs some, but the money it adds up is not read here.
    const ShiftStatistics::ShiftValues values;
    // Each round tallies one organisation and passes an empty array for the other, so out[0] holds
    // the shifts of wt and out[1] those of wtk.
    for (int o = 0; o < 2; ++o) {
        Ledger ledger;
        ledger.year = year;
        for (const Record& card : std::as_const(cards.value())) {
            const int m = int(card.integer(Field::mese));
            if (card.integer(Field::anno) != year || m < 1 || m >= month)
                continue;
            auto laid = CardStore::laidOut(db, card);
            if (!laid)
                return laid.error();
            const DayArray none;
            addMonth(ledger,
                m,
                o == 0 ? laid.value().wt : none,
                o == 0 ? none : laid.value().wtk,
                laid.value().holidays,
                QStringLiteral("A"),
                QStringLiteral("B"),
                values);
        }
        for (const Row& row : std::as_const(ledger.rows)) {
            // Counts are added, not assigned, so rows whose names share a key are joined. The
            // categories overlap: a night guard on a Saturday raises both Nights and Saturdays.
            auto& counts = out[o][PlanSource::nameKey(row.turnista)];
            counts[Planner::Nights] += row.nights();
            counts[Planner::Saturdays] += row.onDays(Saturday);
            counts[Planner::Sundays] += row.onDays(Sunday);
            counts[Planner::Holidays] += row.onDays(Holiday);
        }
    }
    return out;
}

// Works in two steps: first the ids of the year's cards, then each card in full. An error on one
// card ends the whole computation, so no caller gets a ledger with that card silently left out.
Result<Ledger> compute(const Database& infoBase, int year, const Record& gmemory)
{
    Ledger ledger;
    ledger.year = year;
    QVector<qint64> ids;
    {
        QSqlQuery q(infoBase.sql());
        // The result is read once from top to bottom, so Qt need not keep the rows it has passed.
        q.setForwardOnly(true);
        // The first arg() call fills %1 to %4 together, and the second fills the lowest marker
        // left, which is %5. The year is bound as a value. Sorting by month and then id gives the
        // cards a fixed order.
        if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %5 = 0 AND %3 = ? ORDER BY %4, %1")
                           .arg(Field::id, Table::monthcrd, Field::anno, Field::mese)
                           .arg(Field::deleted)))
            return makeError(ErrorKind::Database,
                QStringLiteral("Lettura delle schede dell'anno non riuscita."),
                q.lastError().text());
        q.addBindValue(year);
        if (!q.exec())
            return makeError(ErrorKind::Database,
                QStringLiteral("Lettura delle schede dell'anno non riuscita."),
                q.lastError().text());
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        q.finish();
    }
    // A null record gives empty organisation names; the report then prints its own heading for an
    // organisation without a name.
    const QString orga = gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga);
    const QString orga01 = gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga01);
    const auto values = ShiftStatistics::ShiftValues::fromOptions(gmemory);
    for (qint64 id : ids) {
        auto card = infoBase.readRow(Schema::monthcrd(), id);
        if (!card)
            return card.error();
        const int month = int(card.value().integer(Field::mese));
        // A month outside 1 to 12 would make no valid date in addMonth(), so such a card is passed
        // over without an error.
        if (month < 1 || month > 12)
            continue;
        auto laid = CardStore::laidOut(infoBase, card.value());
        if (!laid)
            return laid.error();
        addMonth(ledger, month, laid.value().wt, laid.value().wtk, laid.value().holidays, orga, orga01, values);
    }
    finish(ledger);
    return ledger;
}

// The order must match columnValue(): day kinds outside, shift kinds inside. Fer_Mat_Gua is column
// 2, Sab_Mat_Gua column 7 and Fes_Not_Gua column 21. The list is built once and shared.
const QStringList& columnNames()
{
    static const QStringList names = [] {
        QStringList n { QStringLiteral("Struttura"), QStringLiteral("turnista") };
        for (int d = 0; d < DayKinds; ++d)
            for (int k = 0; k < ShiftStatistics::Kinds; ++k)
                n << QStringLiteral("%1_%2").arg(QLatin1String(kDayPrefix[d]), QLatin1String(kKindSuffix[k]));
        n << QStringLiteral("Turni") << QStringLiteral("Notti") << QStringLiteral("Festivi") << QStringLiteral("Valore")
          << QStringLiteral("Scarto_Turni") << QStringLiteral("Scarto_Notti") << QStringLiteral("Scarto_Festivi")
          << QStringLiteral("Scarto_Valore");
        return n;
    }();
    return names;
}

// Column 9 gives (9 - 2) / 5 = 1, the Saturdays. The two names, the three totals and the value
// have no group, so their text is empty.
QString columnGroup(int column)
{
    if (column >= kFirstCount && column < kTotals)
        return QString::fromUtf8(kDayGroup[(column - kFirstCount) / ShiftStatistics::Kinds]);
    if (column >= kDifferences && column < kColumns)
        return QStringLiteral("Scarto dalla media");
    return {};
}

// Covers the value and the four differences. Differences of whole counts belong here too, since a
// mean need not be whole.
bool isDecimalColumn(int column) { return column >= kValue && column < kColumns; }

// A number outside the table, negative ones included, gives a null QVariant.
QVariant columnValue(const Row& row, int column)
{
    if (column == 0)
        return row.oac;
    if (column == 1)
        return row.turnista;
    if (column >= kFirstCount && column < kTotals) {
        // Undoes the numbering of columnNames(): column 13 gives c = 11, so 11 / 5 = 2 and 11 % 5
        // = 1, the cell headed Dom_Mat_Ser.
        const int c = column - kFirstCount;
        return row.counts[c / ShiftStatistics::Kinds][c % ShiftStatistics::Kinds];
    }
    // The cases run in the order of the last eight names in columnNames(); a column added there
    // needs its case here and a change to the constants above.
    switch (column - kTotals) {
    case 0:
        return row.shifts();
    case 1:
        return row.nights();
    case 2:
        return row.festive();
    case 3:
        return row.value();
    case 4:
        return row.shiftsFromMean;
    case 5:
        return row.nightsFromMean;
    case 6:
        return row.festiveFromMean;
    case 7:
        return row.valueFromMean;
    default:
        return {};
    }
}

// Cells keep their type, so counts stay whole numbers and the value and differences stay decimals
// in the workbook.
Spreadsheet::Sheet sheet(const Ledger& ledger)
{
    Spreadsheet::Sheet s;
    s.name = QStringLiteral("Registro %1").arg(ledger.year);
    s.headers = columnNames();
    for (const Row& row : ledger.rows) {
        QVector<QVariant> cells;
        for (int c = 0; c < kColumns; ++c) {
            QVariant v = columnValue(row, c);
            // Two decimals as they print: a mean of thirds must not show sixteen digits.
            if (isDecimalColumn(c))
                v = qRound64(v.toDouble() * 100.0) / 100.0;
            cells << v;
        }
        s.rows << cells;
    }
    return s;
}

// Figures with decimals go through csvNumber() to get the locale's decimal mark; counts have none
// and are written as they are. csvLine() sees to separators and quoting.
QString csv(const Ledger& ledger, Spreadsheet::CsvLocale locale)
{
    QString out = Spreadsheet::csvLine(columnNames(), locale);
    for (const Row& row : ledger.rows) {
        QStringList cells;
        for (int c = 0; c < kColumns; ++c)
            cells << (isDecimalColumn(c) ? Spreadsheet::csvNumber(columnValue(row, c).toDouble(), locale)
                                         : columnValue(row, c).toString());
        out += Spreadsheet::csvLine(cells, locale);
    }
    return out;
}

// An empty ledger still prints the row of column names, followed by a line saying that the year
// has no shifts.
QString text(const Ledger& ledger)
{
    const QStringList& names = columnNames();
    // Names on the left, counts and figures on the right.
    QVector<TextTable::Column> columns(names.size(), { TextTable::Align::Right, 0 });
    columns[0].align = columns[1].align = TextTable::Align::Left;
    TextTable table(columns);
    table.add(names);
    for (const Row& row : ledger.rows) {
        QStringList cells;
        for (int c = 0; c < names.size(); ++c)
            cells << cellText(row, c);
        table.add(cells);
    }
    QString out = table.text();
    if (ledger.rows.isEmpty())
        out += QStringLiteral("(nessun turno nelle schede dell'anno %1)\n").arg(ledger.year);
    return out;
}

// Gives each organisation a section heading, a row per worker and a closing row of means. The
// ledger must have been through finish(), since rows are grouped by neighbours and the differences
// are printed as stored.
Report report(const Ledger& ledger, const QDateTime& printedAt)
{
    // The locale is fixed, so figures have a decimal comma whatever the system's settings are.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    auto number = [&](double v, int decimals) { return italian.toString(v, 'f', decimals); };
    // Puts a plus before positive differences: 2.5 becomes "+2,5". With one decimal, -0.04 would
    // print as "-0,0" and comes out as "0,0".
    auto signedNumber = [&](double v, int decimals) {
        const QString shown = number(v, decimals);
        // No "-0,0" for a difference that rounds to nothing.
        if (shown == number(0.0, decimals) || shown == QLatin1Char('-') + number(0.0, decimals))
            return number(0.0, decimals);
        return (v > 0 ? QStringLiteral("+") : QString()) + shown;
    };
    Report r;
    r.name = QStringLiteral("r02_registro_annuale");
    r.title = QStringLiteral("Registro annuale dei turni");
    r.subtitle = QStringLiteral("Anno %1").arg(ledger.year);
    r.fileStem = FileNames::month(QStringLiteral("Registro"), ledger.year, 0);
    r.orientation = QPageLayout::Landscape;
    r.bodyPoints = 7.5;
    r.cellPaddingMm = 0.6;
    // The kinds in the synopsis order: MG, MS, PG, PS, NG.
    QStringList kinds;
    // Looks up, for each kind in turn, the slot column of that kind, so the headings follow the
    // kind order in which the counts are printed below, whatever the order of SlotColumns.
    for (int k = 0; k < ShiftStatistics::Kinds; ++k)
        for (int column : DayArray::SlotColumns)
            if (ShiftStatistics::kindOfColumn(column) == k)
                kinds << DayArray::slotCode(column);
    // Widths for three-digit counts and signed differences on one line at this size.
    r.columns.push_back({ QStringLiteral("Turnista"), 2.8 });
    // One name column, twenty counts, four year figures and four differences make 29 columns; a
    // worker's row must supply its cells in this same order. The organisation has no column
    // because it stands in the section heading.
    for (int d = 0; d < DayKinds; ++d)
        for (const QString& k : kinds)
            r.columns.push_back({ k, 0.74, Qt::AlignRight, QString::fromUtf8(kDayGroup[d]) });
    const QString year = QStringLiteral("Anno");
    r.columns.push_back({ QStringLiteral("Turni"), 1.1, Qt::AlignRight, year });
    r.columns.push_back({ QStringLiteral("Notti"), 1.1, Qt::AlignRight, year });
    r.columns.push_back({ QStringLiteral("Fest."), 1.1, Qt::AlignRight, year });
    r.columns.push_back({ QStringLiteral("Valore"), 1.35, Qt::AlignRight, year });
    const QString diff = QStringLiteral("Scarto dalla media");
    r.columns.push_back({ QStringLiteral("Turni"), 1.05, Qt::AlignRight, diff });
    r.columns.push_back({ QStringLiteral("Notti"), 1.05, Qt::AlignRight, diff });
    r.columns.push_back({ QStringLiteral("Fest."), 1.05, Qt::AlignRight, diff });
    r.columns.push_back({ QStringLiteral("Valore"), 1.35, Qt::AlignRight, diff });

    for (int i = 0; i < ledger.rows.size();) {
        const QString key = matchKey(ledger.rows.at(i).oac);
        const QString org = ledger.rows.at(i).oac.trimmed();
        r.rows.push_back(
            { { org.isEmpty() ? QStringLiteral("(organizzazione senza nome)") : org }, ReportRow::Style::Section });
        // Serves only as a sum: its counts and cents are filled, and shifts(), nights(), festive()
        // and value() then work on the whole organisation.
        Row total;
        int members = 0;
        // Moves the outer loop's own i, so the next section starts at the first row of another
        // organisation. The first test always holds, so members is at least 1 when the means are
        // divided.
        for (; i < ledger.rows.size() && matchKey(ledger.rows.at(i).oac) == key; ++i, ++members) {
            const Row& row = ledger.rows.at(i);
            QStringList cells { row.turnista.trimmed() };
            for (int d = 0; d < DayKinds; ++d)
                for (int k = 0; k < ShiftStatistics::Kinds; ++k) {
                    cells << QString::number(row.counts[d][k]);
                    total.counts[d][k] += row.counts[d][k];
                }
            total.valueCents += row.valueCents;
            cells << QString::number(row.shifts()) << QString::number(row.nights()) << QString::number(row.festive())
                  << number(row.value(), 2) << signedNumber(row.shiftsFromMean, 1)
                  << signedNumber(row.nightsFromMean, 1) << signedNumber(row.festiveFromMean, 1)
                  << signedNumber(row.valueFromMean, 2);
            r.rows.push_back({ cells });
        }
        // The mean the differences are taken from; the kinds' own means would not fit their columns.
        QStringList mean { QStringLiteral("Media") };
        // Blank cells under the twenty counts bring the means under the four year columns. The row
        // ends there, with no cells for the differences.
        for (int c = 0; c < DayKinds * ShiftStatistics::Kinds; ++c)
            mean << QString();
        // The cast avoids whole-number division: 25 shifts over 2 members must give 12.5, not 12.
        mean << number(double(total.shifts()) / members, 1) << number(double(total.nights()) / members, 1)
             << number(double(total.festive()) / members, 1) << number(total.value() / members, 2);
        r.rows.push_back({ mean, ReportRow::Style::Total });
    }
    QStringList months;
    for (int m : ledger.months)
        months << QString::number(m);
    r.notes << QStringLiteral("MG = mattino guardia, MS = mattino servizio, PG = pomeriggio guardia, PS = pomeriggio "
                              "servizio, NG = notte guardia. Festività: le festività dell'archivio e del 15 agosto, "
                              "25 e 26 dicembre, anche di sabato o di domenica. Fest.: i turni di sabati, domeniche e "
                              "festività. Il valore è quello della sinossi di ogni mese, sommato; lo scarto è la "
                              "distanza dalla media dell'organizzazione.")
            << (months.isEmpty()
                       ? QStringLiteral("Nessuna scheda di lavoro nell'anno.")
                       : QStringLiteral("Mesi con la scheda di lavoro: %1.").arg(months.join(QStringLiteral(", "))));
    r.notesHeading = QStringLiteral("Legenda");
    r.emptyText = QStringLiteral("Nessun turno nelle schede dell'anno.");
    r.printedAt = printedAt;
    return r;
}

} // namespace YearLedger
