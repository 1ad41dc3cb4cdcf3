/*
 * Prints the rosters' reports as text, CSV or spreadsheet (cmdStats, cmdLedger, cmdHours) or as a
 * PDF (cmdPrint). Each command reads its options, opens a session for reading only, computes its
 * data from the base and the global options, and hands the result to TableOutput or ReportPainter.
 * The figures come from the same compute functions in both routes, so a change there shows in the
 * table and in the PDF alike. Errors end the command at once through ctx.fail or ctx.usage.
 */
#include "cli/ReportCommands.h"

#include "cli/CliSession.h"
#include "cli/TableOutput.h"
#include "common/TextTable.h"
#include "common/Clock.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "reports/MonthHours.h"
#include "reports/PeopleSheet.h"
#include "reports/ShiftStatistics.h"
#include "reports/Spreadsheet.h"
#include "reports/YearLedger.h"
#include "reports/WorkerShiftsReport.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QDir>

namespace {

using LoadedCard = CardStore::MonthCard;

// A month without a card is a successful read with found false. It is turned into a NotFound error
// here, so that callers need only one test before they use the card; a failed read passes through
// unchanged.
Result<LoadedCard> loadCard(Session& session, int year, int month)
{
    auto card = CardStore::readMonth(*session.infoBase(), year, month);
    if (card && !card.value().found)
        return makeError(ErrorKind::NotFound,
            QStringLiteral("Nessuna scheda di lavoro per %1.").arg(ReportLayouts::period(year, month)));
    return card;
}

// Each call moves the table's cursor back to the first record and reads it again. Callers that
// need several fields keep the Record they get, so that all their values come from one reading.
Record options(Session& session)
{
    Cursor* g = session.table(Table::gmemory);
    g->first();
    return g->record();
}

// The two organisation names and the shift values come from one options record and go to count
// with the card's wt and wtk parts. The rows come back sorted, so the text, CSV, spreadsheet and
// PDF forms share one order.
QVector<ShiftStatistics::StatusRow> statistics(Session& session, const LoadedCard& card)
{
    const Record o = options(session);
    return ShiftStatistics::sorted(ShiftStatistics::count(card.wt,
        card.wtk,
        o.trimmed(Field::orga),
        o.trimmed(Field::orga01),
        ShiftStatistics::ShiftValues::fromOptions(o)));
}

// Totals get two decimals, so 7.5 is shown as 7.50 and the right-aligned column lines up on the
// decimal point; names and counts keep their plain form.
QString cellText(const ShiftStatistics::StatusRow& row, int column)
{
    const QVariant v = ShiftStatistics::columnValue(row, column);
    if (ShiftStatistics::isTotalColumn(column))
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// Columns follow ShiftStatistics::columnNames() for the header and the cells alike, so a column
// added there appears here too. Totals go through csvNumber because the decimal sign depends on
// the locale; the other values are written as they are.
QString asCsv(const QVector<ShiftStatistics::StatusRow>& rows, Spreadsheet::CsvLocale locale)
{
    QString out = Spreadsheet::csvLine(ShiftStatistics::columnNames(), locale);
    for (const auto& row : rows) {
        QStringList cells;
        for (int c = 0; c < ShiftStatistics::columnNames().size(); ++c) {
            const QVariant v = ShiftStatistics::columnValue(row, c);
            cells << (ShiftStatistics::isTotalColumn(c) ? Spreadsheet::csvNumber(v.toDouble(), locale) : v.toString());
        }
        out += Spreadsheet::csvLine(cells, locale);
    }
    return out;
}

QString asText(const QVector<ShiftStatistics::StatusRow>& rows)
{
    const QStringList& names = ShiftStatistics::columnNames();
    // Names on the left, counts and totals on the right.
    QVector<TextTable::Column> columns(names.size(), { TextTable::Align::Right, 0 });
    // The first two columns are addressed by position: if columnNames() changes its order, these
    // indexes must follow.
    columns[0].align = columns[1].align = TextTable::Align::Left;
    TextTable table(columns);
    table.add(names);
    for (const auto& row : rows) {
        QStringList cells;
        for (int c = 0; c < names.size(); ++c)
            cells << cellText(row, c);
        table.add(cells);
    }
    QString out = table.text();
    // With no rows the table is only its header, and this line tells the reader that the card is
    // there but has no assigned shift. The CSV form has no such line, so a program reading it
    // finds a header and nothing else.
    if (rows.isEmpty())
        out += QStringLiteral("(nessun turno assegnato nella scheda)\n");
    return out;
}

} // namespace

int cmdStats(CliContext& ctx)
{
    TableOutput output;
    // read returns false when the command must stop, with the exit code left in code. It runs
    // before the session is opened, so a wrong output option ends the command without touching the
    // base.
    if (int code = 0; !output.read(ctx, code))
        return code;
    const int year = ctx.args.at(0).toInt(); // checked with the command line
    const int month = ctx.args.at(1).toInt();

    auto session = openCliSession(ctx, CliUse::ReadsOnly);
    if (!session)
        return ctx.fail(session.error());
    auto card = loadCard(*session.value(), year, month);
    if (!card)
        return ctx.fail(card.error());
    const auto rows = statistics(*session.value(), card.value());
    const QString period = ReportLayouts::period(year, month);
    // The text and the sheet are passed as functions, and write is given both so that it can build
    // the form it needs. They capture by reference, so rows and period must live until write
    // returns. In the last argument the second placeholder is replaced by a literal %1, which
    // leaves a place in the message for the file name.
    return output.write(
        ctx,
        [&] { return output.csv() ? asCsv(rows, output.locale) : asText(rows); },
        [&] {
            return QVector<Spreadsheet::Sheet> { Spreadsheet::statistics(rows, QStringLiteral("Sinossi ") + period) };
        },
        QStringLiteral("Sinossi di %1 scritta in %2.").arg(period, QStringLiteral("%1")));
}

int cmdLedger(CliContext& ctx)
{
    TableOutput output;
    if (int code = 0; !output.read(ctx, code))
        return code;
    const int year = ctx.args.at(0).toInt(); // checked with the command line

    auto session = openCliSession(ctx, CliUse::ReadsOnly, QStringList {}); // it reads through queries
    if (!session)
        return ctx.fail(session.error());
    auto ledger = YearLedger::compute(*session.value()->infoBase(), year, options(*session.value()));
    if (!ledger)
        return ctx.fail(ledger.error());
    const YearLedger::Ledger& l = ledger.value();
    // The message keeps a placeholder for the file: for 2025 it reaches write as "Registro annuale
    // 2025 scritto in %1." Both values must go in with a single arg call, since a second one would
    // fill the %1 just inserted.
    return output.write(
        ctx,
        [&] { return output.csv() ? YearLedger::csv(l, output.locale) : YearLedger::text(l); },
        [&] { return QVector<Spreadsheet::Sheet> { YearLedger::sheet(l) }; },
        QStringLiteral("Registro annuale %1 scritto in %2.").arg(QString::number(year), QStringLiteral("%1")));
}

int cmdHours(CliContext& ctx)
{
    const QString workerOption = ctx.take(QStringLiteral("--worker"));
    TableOutput output;
    if (int code = 0; !output.read(ctx, code))
        return code;
    const int year = ctx.args.at(0).toInt(); // checked with the command line
    const int month = ctx.args.at(1).toInt();
    // Zero means that no worker was asked for. A given code must be at least 1, so --worker 0 and
    // --worker 12x are usage errors and never fall back to the whole month.
    qint64 workerCode = 0;
    if (!workerOption.isEmpty()) {
        bool ok = false;
        workerCode = workerOption.toLongLong(&ok);
        if (!ok || workerCode < 1)
            return ctx.usage(QStringLiteral("Codice del turnista non valido: %1").arg(workerOption));
    }

    auto session = openCliSession(ctx, CliUse::ReadsOnly, QStringList {}); // it reads through queries
    if (!session)
        return ctx.fail(session.error());
    const Database& db = *session.value()->infoBase();
    QString worker;
    // compute selects by name, so the code is resolved first, and a failed lookup ends the
    // command. Without --worker the name stays empty.
    if (workerCode > 0) {
        auto name = WorkerShifts::workerName(db, workerCode);
        if (!name)
            return ctx.fail(name.error());
        worker = name.value();
    }
    auto hours = MonthHours::compute(db, year, month, options(*session.value()), worker);
    if (!hours)
        return ctx.fail(hours.error());
    const MonthHours::Month& m = hours.value();
    return output.write(
        ctx,
        [&] { return output.csv() ? MonthHours::csv(m, output.locale) : MonthHours::text(m); },
        [&] { return QVector<Spreadsheet::Sheet> { MonthHours::sheet(m) }; },
        QStringLiteral("Ore di %1 scritte in %2.").arg(ReportLayouts::period(year, month), QStringLiteral("%1")));
}

// Chooses one Report by the word in ctx.action, then writes it as a PDF in one place at the end.
// Arguments mean different things by word: args 0 is the year for the monthly and yearly reports
// but the worker's code for "worker", whose year and month follow it. A new monthly or yearly word
// must be added to the flags below, or its year and month stay 0.
int cmdPrint(CliContext& ctx)
{
    // Words, organisation and output are checked with the command line.
    const QString output = ctx.take(QStringLiteral("--output"));
    const QString& what = ctx.action;
    const bool monthly = what == QLatin1String("worksheet") || what == QLatin1String("stats")
        || what == QLatin1String("hours") || what == QLatin1String("people");
    const bool yearly = what == QLatin1String("ledger");
    const int year = monthly || yearly ? ctx.args.at(0).toInt() : 0;
    const int month = monthly ? ctx.args.at(1).toInt() : 0;
    // Anything but an exact B, a missing option included, selects organisation 1.
    const int organisation = ctx.take(QStringLiteral("--org")) == QLatin1String("B") ? 2 : 1;

    // worker CODICE ANNO [MESE]: the year and month are checked with the command line; no month is the year.
    qint64 workerCode = 0;
    if (what == QLatin1String("worker")) {
        bool ok = false;
        workerCode = ctx.args.at(0).toLongLong(&ok);
        if (!ok || workerCode < 1)
            return ctx.usage(QStringLiteral("Codice del turnista non valido: %1").arg(ctx.args.at(0)));
    }

    auto opened = openCliSession(ctx, CliUse::ReadsOnly);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    Report report;
    if (what == QLatin1String("users")) {
        // The list of users is for the administrator alone, so the right is checked before any of
        // it is read.
        if (auto r = requireAdministrator(session); !r)
            return ctx.fail(r.error());
        auto users = ReportData::lUsers(*session.infoBase());
        if (!users)
            return ctx.fail(users.error());
        report = ReportLayouts::users(users.value(), Clock::now());
    } else if (what == QLatin1String("worker")) {
        auto name = WorkerShifts::workerName(*session.infoBase(), workerCode);
        if (!name)
            return ctx.fail(name.error());
        const Record o = options(session);
        // The month is the optional third argument, and 0 stands for the whole year: "worker 12
        // 2025" lists 2025, "worker 12 2025 3" only March.
        auto listing = WorkerShifts::listing(*session.infoBase(),
            o.trimmed(Field::orga),
            o.trimmed(Field::orga01),
            name.value(),
            ctx.args.at(1).toInt(),
            ctx.args.size() > 2 ? ctx.args.at(2).toInt() : 0);
        if (!listing)
            return ctx.fail(listing.error());
        report = ReportLayouts::workerShifts(listing.value(), ShiftTimes::fromOptions(o), Clock::now());
    } else if (what == QLatin1String("workers")) {
        auto list = ReportData::cListOfT(*session.infoBase());
        if (!list)
            return ctx.fail(list.error());
        const Record o = options(session);
        report = ReportLayouts::workers(list.value(), o.trimmed(Field::orga), o.trimmed(Field::orga01), Clock::now());
    } else if (what == QLatin1String("people")) {
        auto month_ = PeopleSheet::compute(*session.infoBase(), year, month, options(session));
        if (!month_)
            return ctx.fail(month_.error());
        // The case does not matter, so a3 works too; without --paper, or with any other value, the
        // sheet is A4.
        const bool a3 = ctx.take(QStringLiteral("--paper")).compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0;
        report = PeopleSheet::report(month_.value(), a3 ? QPageSize::A3 : QPageSize::A4, Clock::now());
    } else if (what == QLatin1String("hours")) {
        QString worker;
        if (const QString code = ctx.take(QStringLiteral("--worker")); !code.isEmpty()) {
            bool ok = false;
            const qint64 c = code.toLongLong(&ok);
            if (!ok || c < 1)
                return ctx.usage(QStringLiteral("Codice del turnista non valido: %1").arg(code));
            auto name = WorkerShifts::workerName(*session.infoBase(), c);
            if (!name)
                return ctx.fail(name.error());
            worker = name.value();
        }
        auto hours = MonthHours::compute(*session.infoBase(), year, month, options(session), worker);
        if (!hours)
            return ctx.fail(hours.error());
        report = MonthHours::report(hours.value(), Clock::now());
    } else if (yearly) {
        auto ledger = YearLedger::compute(*session.infoBase(), year, options(session));
        if (!ledger)
            return ctx.fail(ledger.error());
        report = YearLedger::report(ledger.value(), Clock::now());
    } else {
        // The words left here, "stats" and the worksheet, both need the month's stored card, so a
        // month without one fails before any layout is made.
        auto card = loadCard(session, year, month);
        if (!card)
            return ctx.fail(card.error());
        if (what == QLatin1String("stats")) {
            report = ReportLayouts::sinossi(
                statistics(session, card.value()), ReportLayouts::period(year, month), Clock::now());
        } else {
            // The organisation's number and its name must be chosen together: 2 goes with orga01
            // and 1 with orga, otherwise one organisation's shifts would be printed under the
            // other's name.
            const Record o = options(session);
            report = ReportLayouts::worksheet(card.value().record,
                organisation,
                o.trimmed(organisation == 2 ? Field::orga01 : Field::orga),
                card.value().holidays,
                Clock::now());
        }
    }
    // Every branch that gets here has filled report, and those that failed have returned, so no
    // file is written for them. On success the value is the number of pages, used below for the
    // singular or plural word.
    auto pages = ReportPainter::writePdf(report, output);
    if (!pages)
        return ctx.fail(pages.error());
    ctx.out << QStringLiteral("%1 scritto in %2 (%3 %4).")
                   .arg(report.title, QDir::toNativeSeparators(output))
                   .arg(pages.value())
                   .arg(pages.value() == 1 ? QStringLiteral("pagina") : QStringLiteral("pagine"))
            << Qt::endl;
    return 0;
}
