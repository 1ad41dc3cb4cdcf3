/*
 * Adds up the worked time of one month's card per worker and organisation, and renders the result
 * as CSV, spreadsheet, terminal text or printed report. compute() reads the card, the holidays and
 * the options, hands them to count(), which does the arithmetic without touching the base, and
 * then fills in the registry codes. Durations stay whole seconds in the rows until a renderer
 * converts them. The renderers share the Month that count() sorted, and report() depends on its
 * rows being grouped by organisation.
 */
#include "reports/MonthHours.h"

#include "archives/GlobalOptions.h"
#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "common/Collation.h"
#include "common/Dates.h"
#include "common/TextTable.h"
#include "infobase/Record.h"
#include "infobase/SchemaNames.h"
#include "reports/ReportLayouts.h"
#include "common/DayArray.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace MonthHours {

namespace {

// A kind is a position in this array: the same index reads Row::counts and kindCodes(), so its
// order is also the order of the kind columns in the outputs.
constexpr auto kColumns = DayArray::SlotColumns;
// kindIndex() loops up to Kinds and Row::counts has Kinds entries, so a column added to the array
// without raising Kinds must stop the build here.
static_assert(kColumns.size() == Kinds);

// QString::number ignores the locale, so the terminal text has a decimal point where the printed
// report has the Italian comma.
QString decimal(double v) { return QString::number(v, 'f', 2); }

QString window(const Month& m)
{
    return QStringLiteral("%1-%2").arg(ShiftTimes::shown(m.nightStart), ShiftTimes::shown(m.nightEnd));
}

} // namespace

// The common part runs from the later start to the earlier end. A shift from 20:00 to 08:00
// against a window from 22:00 to 06:00 gives 22:00 to 06:00, 28800 seconds; intervals that only
// touch give 0.
qint64
overlapSeconds(const QDateTime& from, const QDateTime& to, const QDateTime& windowFrom, const QDateTime& windowTo)
{
    // Epoch seconds measure elapsed time, so a night in which the clocks change counts its real
    // length and not the difference between the clock readings.
    const qint64 a = std::max(from.toSecsSinceEpoch(), windowFrom.toSecsSinceEpoch());
    const qint64 b = std::min(to.toSecsSinceEpoch(), windowTo.toSecsSinceEpoch());
    return b > a ? b - a : 0;
}

// Lays the window over each day the period touches, and over the day before, and adds the
// overlaps. For a shift from the 10th at 20:00 to the 11th at 08:00 and a window from 22:00 to
// 06:00, the windows of the 9th and the 11th give 0 and that of the 10th gives 8 hours. A window
// is shorter than a day, so those of neighbouring days do not overlap and no second is counted
// twice.
qint64 nightSeconds(const ShiftTimes::Period& period, QTime windowStart, QTime windowEnd)
{
    if (!period.isValid() || !windowStart.isValid() || !windowEnd.isValid() || windowStart == windowEnd)
        return 0;
    const QTimeZone zone = ShiftTimes::zone();
    qint64 total = 0;
    // The window of the day before may still be open when the period begins.
    for (QDate d = period.start.date().addDays(-1); d <= period.end.date(); d = d.addDays(1)) {
        const QDateTime from(d, windowStart, zone);
        // With 22:00 to 06:00 the end falls on the next day; with 00:00 to 06:00 both ends stay on
        // d.
        const QDateTime to(windowEnd < windowStart ? d.addDays(1) : d, windowEnd, zone);
        total += overlapSeconds(period.start, period.end, from, to);
    }
    return total;
}

// Splits the period at local midnights and adds the parts whose day onDay accepts. From Saturday
// 20:00 to Sunday 08:00, asked for Sundays, it gives the 8 hours after midnight. A period ending
// exactly at midnight still visits its end date, but the overlap there is 0.
qint64 secondsOnDays(const ShiftTimes::Period& period, const std::function<bool(const QDate&)>& onDay)
{
    if (!period.isValid())
        return 0;
    const QTimeZone zone = ShiftTimes::zone();
    qint64 total = 0;
    for (QDate d = period.start.date(); d <= period.end.date(); d = d.addDays(1)) {
        if (onDay(d))
            total += overlapSeconds(
                period.start, period.end, QDateTime(d, QTime(0, 0), zone), QDateTime(d.addDays(1), QTime(0, 0), zone));
    }
    return total;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& kindCodes()
{
    static const QStringList codes = [] {
        QStringList c;
        for (int column : kColumns)
            c << DayArray::slotCode(column);
        return c;
    }();
    return codes;
}

// Callers test for -1 before using the index: count() leaves such a shift out and
// PeopleSheet::code() returns an empty string.
int kindIndex(int column)
{
    for (int k = 0; k < Kinds; ++k) {
        if (kColumns[k] == column)
            return k;
    }
    return -1;
}

// Derived from counts and not stored, so it also holds for the total row that report() sums up.
int Row::shifts() const
{
    int n = 0;
    for (int c : counts)
        n += c;
    return n;
}

// The three fixed dates are tested first and hold whatever the year's national list contains.
bool isFixedOrNational(const QDate& date)
{
    if ((date.month() == 8 && date.day() == 15) || (date.month() == 12 && (date.day() == 25 || date.day() == 26)))
        return true;
    for (const auto& h : HolidayYears::national(date.year())) {
        if (h.date == date)
            return true;
    }
    return false;
}

// Collects both months in one set, so a day that is in the archive and also a national holiday
// counts once. A failed read of either month fails the whole call.
Result<QSet<QDate>> holidays(const Database& db, int year, int month)
{
    QSet<QDate> all;
    const QDate first(year, month, 1);
    for (int i = 0; i < 2; ++i) {
        const QDate m = first.addMonths(i);
        auto stored = HolidayArchive::monthHolidays(db, m.year(), m.month());
        if (!stored)
            return stored.error();
        all.unite(stored.value());
        // The walk ends when d crosses into the following month, which handles months of different
        // length and leap years.
        for (QDate d = m; d.month() == m.month(); d = d.addDays(1)) {
            if (isFixedOrNational(d))
                all.insert(d);
        }
    }
    return all;
}

Month count(const WorkerShifts::MonthCard& card,
    const QString& orga,
    const QString& orga01,
    const ShiftTimes& times,
    QTime nightStart,
    QTime nightEnd,
    const QSet<QDate>& holidays,
    const QString& worker)
{
    Month m;
    m.year = card.year;
    m.month = card.month;
    m.found = card.found;
    m.nightStart = nightStart;
    m.nightEnd = nightEnd;
    QHash<QString, int> index;
    for (const WorkerShifts::Shift& s : WorkerShifts::shifts(card, orga, orga01, worker)) {
        const int kind = kindIndex(s.column);
        const ShiftTimes::Period p = times.slotPeriod(s.date, s.organisation, s.column);
        // Skipped before a row is looked up: a worker whose shifts all lack a kind or valid times
        // gets no row, and such a shift enters neither the counts nor the hours.
        if (kind < 0 || !p.isValid())
            continue;
        // One row per organisation and worker, ignoring letter case; the row shows the name as its
        // first shift spells it.
        const QString key = QString::number(s.organisation) + QLatin1Char('|') + s.worker.toCaseFolded();
        auto it = index.find(key);
        if (it == index.end()) {
            Row row;
            row.turnista = s.worker;
            row.organisation = s.organisation;
            row.organisationName = s.organisationName;
            m.rows.push_back(row);
            // The hash keeps positions and not pointers, because push_back may move the rows in
            // memory.
            it = index.insert(key, int(m.rows.size()) - 1);
        }
        Row& row = m.rows[it.value()];
        ++row.counts[kind];
        row.seconds += p.start.secsTo(p.end);
        row.nightSeconds += nightSeconds(p, nightStart, nightEnd);
        // Night, Sunday and holiday seconds are counted independently: an hour at 23:00 on a
        // Sunday that is also a holiday can enter all three, so they do not add up to row.seconds.
        row.sundaySeconds += secondsOnDays(p, [](const QDate& d) { return d.dayOfWeek() == Qt::Sunday; });
        row.holidaySeconds += secondsOnDays(p, [&holidays](const QDate& d) { return holidays.contains(d); });
    }
    // Sorting comes last because it invalidates the positions held in index. Names that compare
    // equal keep the order of their first shift.
    std::stable_sort(m.rows.begin(), m.rows.end(), [](const Row& a, const Row& b) {
        if (a.organisation != b.organisation)
            return a.organisation < b.organisation;
        return Collation::less(a.turnista, b.turnista);
    });
    return m;
}

// A month without a card is no error here: the result carries found as the card gives it, and
// text() and report() word their message from it. A failed read returns at once.
Result<Month> compute(const Database& db, int year, int month, const Record& gmemory, const QString& worker)
{
    auto card = CardStore::readMonth(db, year, month);
    if (!card)
        return card.error();
    auto days = holidays(db, year, month);
    if (!days)
        return days.error();
    const QString orga = gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga);
    const QString orga01 = gmemory.isNull() ? QString() : gmemory.trimmed(Field::orga01);
    Month m = count(card.value(),
        orga,
        orga01,
        ShiftTimes::fromOptions(gmemory),
        GlobalOptions::nightStart(gmemory),
        GlobalOptions::nightEnd(gmemory),
        days.value(),
        worker);
    // A worker with shifts at both organisations has two rows but is looked up once. The key folds
    // case as count() does, and a 0 is remembered too, so an unknown name is not searched again.
    QHash<QString, qint64> codes;
    for (Row& row : m.rows) {
        const QString key = row.turnista.toCaseFolded();
        if (!codes.contains(key)) {
            auto found = WorkerShifts::workerCodes(db, row.turnista);
            if (!found)
                return found.error();
            // When the registry returns several codes for a name, the first is taken.
            codes.insert(key, found.value().isEmpty() ? 0 : found.value().first());
        }
        row.code = codes.value(key);
    }
    return m;
}

// Not rounded here: 27000 seconds give 7.5, and each renderer chooses its own decimals.
double hours(qint64 seconds) { return double(seconds) / 3600.0; }

// csv(), sheet() and text() write their cells in this order, so a column added or moved here must
// change in all three.
const QStringList& csvColumns()
{
    static const QStringList names { QStringLiteral("Codice"),
        QStringLiteral("Turnista"),
        QStringLiteral("Organizzazione"),
        QStringLiteral("Turni"),
        QStringLiteral("Ore"),
        QStringLiteral("Ore Notturne"),
        QStringLiteral("Ore Domenicali"),
        QStringLiteral("Ore Festive") };
    return names;
}

QString csv(const Month& month, Spreadsheet::CsvLocale locale)
{
    QString out = Spreadsheet::csvLine(csvColumns(), locale);
    for (const Row& r : month.rows) {
        out += Spreadsheet::csvLine({ r.code > 0 ? QString::number(r.code) : QString(),
                                        r.turnista,
                                        r.organisationName,
                                        QString::number(r.shifts()),
                                        Spreadsheet::csvNumber(hours(r.seconds), locale),
                                        Spreadsheet::csvNumber(hours(r.nightSeconds), locale),
                                        Spreadsheet::csvNumber(hours(r.sundaySeconds), locale),
                                        Spreadsheet::csvNumber(hours(r.holidaySeconds), locale) },
            locale);
    }
    return out;
}

Spreadsheet::Sheet sheet(const Month& month)
{
    Spreadsheet::Sheet s;
    s.name = Spreadsheet::sheetName(QStringLiteral("Ore ") + ReportLayouts::period(month.year, month.month), {});
    s.headers = csvColumns();
    // The kind codes follow the CSV columns, as the counts follow the other cells in each row
    // below.
    s.headers += kindCodes();
    for (const Row& r : month.rows) {
        QVector<QVariant> cells { r.code > 0 ? QVariant(r.code) : QVariant(),
            r.turnista,
            r.organisationName,
            r.shifts(),
            hours(r.seconds),
            hours(r.nightSeconds),
            hours(r.sundaySeconds),
            hours(r.holidaySeconds) };
        for (int c : r.counts)
            cells << c;
        s.rows << cells;
    }
    return s;
}

QString text(const Month& month)
{
    QStringList names = csvColumns();
    names += kindCodes();
    // Worker and organisation on the left, the code and the figures on the right.
    QVector<TextTable::Column> columns(names.size(), { TextTable::Align::Right, 0 });
    // Positions 1 and 2 are Turnista and Organizzazione in csvColumns().
    columns[1].align = columns[2].align = TextTable::Align::Left;
    TextTable table(columns);
    table.add(names);
    for (const Row& r : month.rows) {
        QStringList cells { r.code > 0 ? QString::number(r.code) : QStringLiteral("-"),
            r.turnista,
            r.organisationName,
            QString::number(r.shifts()),
            decimal(hours(r.seconds)),
            decimal(hours(r.nightSeconds)),
            decimal(hours(r.sundaySeconds)),
            decimal(hours(r.holidaySeconds)) };
        for (int c : r.counts)
            cells << QString::number(c);
        table.add(cells);
    }
    QString out = QStringLiteral("Ore di %1 (fascia notturna %2)\n")
                      .arg(ReportLayouts::period(month.year, month.month), window(month));
    // Without a card the table is dropped altogether; with a card but no shifts its header is
    // still printed, followed by a message.
    if (!month.found)
        return out + QStringLiteral("(nessuna scheda di lavoro per il mese)\n");
    out += table.text();
    if (month.rows.isEmpty())
        out += QStringLiteral("(nessun turno assegnato nella scheda)\n");
    return out;
}

// Expects the rows sorted by organisation, as count() leaves them; an organisation split in two
// runs would get two sections and two totals.
Report report(const Month& month, const QDateTime& printedAt)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    auto number = [&](qint64 seconds) { return italian.toString(hours(seconds), 'f', 2); };
    Report r;
    r.name = QStringLiteral("r02_ore_mese");
    r.title = QStringLiteral("Ore del Mese");
    r.subtitle = ReportLayouts::period(month.year, month.month);
    r.orientation = QPageLayout::Landscape;
    r.printedAt = printedAt;
    r.cellPaddingMm = 0.7;
    r.fitPages = 1;
    r.emptyText = month.found ? QStringLiteral("Nessun turno assegnato nella scheda.")
                              : QStringLiteral("Nessuna scheda di lavoro per il mese.");
    // The cells of the worker rows and of the total rows follow this column order: code, name, one
    // count per kind, their sum, then the four hour figures.
    r.columns.push_back({ QStringLiteral("Codice"), 0.9, Qt::AlignRight });
    r.columns.push_back({ QStringLiteral("Turnista"), 3.2 });
    const QString kinds = QStringLiteral("Turni");
    for (const QString& k : kindCodes())
        r.columns.push_back({ k, 0.7, Qt::AlignRight, kinds });
    r.columns.push_back({ QStringLiteral("Tot."), 0.8, Qt::AlignRight, kinds });
    const QString h = QStringLiteral("Ore");
    r.columns.push_back({ QStringLiteral("Totali"), 1.2, Qt::AlignRight, h });
    r.columns.push_back({ QStringLiteral("Notturne"), 1.2, Qt::AlignRight, h });
    r.columns.push_back({ QStringLiteral("Domenicali"), 1.3, Qt::AlignRight, h });
    r.columns.push_back({ QStringLiteral("Festive"), 1.2, Qt::AlignRight, h });
    // The inner loop advances i. Its first test holds because org comes from that very row, so
    // each round consumes at least one row. Organisations 1, 1, 2 give a section with two workers
    // and its total, then a section with one.
    for (int i = 0; i < month.rows.size();) {
        const int org = month.rows.at(i).organisation;
        r.rows.push_back({ { month.rows.at(i).organisationName }, ReportRow::Style::Section });
        Row total;
        for (; i < month.rows.size() && month.rows.at(i).organisation == org; ++i) {
            const Row& row = month.rows.at(i);
            QStringList cells { row.code > 0 ? QString::number(row.code) : QString(), row.turnista };
            for (int k = 0; k < Kinds; ++k) {
                cells << QString::number(row.counts[k]);
                total.counts[k] += row.counts[k];
            }
            cells << QString::number(row.shifts()) << number(row.seconds) << number(row.nightSeconds)
                  << number(row.sundaySeconds) << number(row.holidaySeconds);
            // Totals add seconds and not the rounded figures: three rows of 1200 seconds print
            // 0,33 each and a total of 1,00.
            total.seconds += row.seconds;
            total.nightSeconds += row.nightSeconds;
            total.sundaySeconds += row.sundaySeconds;
            total.holidaySeconds += row.holidaySeconds;
            r.rows.push_back({ cells });
        }
        QStringList cells { QString(), QStringLiteral("Totale") };
        for (int c : total.counts)
            cells << QString::number(c);
        cells << QString::number(total.shifts()) << number(total.seconds) << number(total.nightSeconds)
              << number(total.sundaySeconds) << number(total.holidaySeconds);
        r.rows.push_back({ cells, ReportRow::Style::Total });
    }
    r.notesHeading = QStringLiteral("Note");
    r.notes << QStringLiteral("Orari dei turni dalle opzioni globali, ora di Roma: le notti dei cambi dell'ora legale "
                              "durano un'ora in meno o in più.")
            << QStringLiteral("Ore notturne: quelle fra le %1 e le %2. Ore domenicali e festive: quelle che cadono "
                              "di domenica o in un giorno festivo (15 agosto, 25 e 26 dicembre, festività nazionali e "
                              "dell'archivio); un turno appartiene al mese del giorno in cui comincia.")
                   .arg(ShiftTimes::shown(month.nightStart), ShiftTimes::shown(month.nightEnd));
    return r;
}

} // namespace MonthHours
