/*
 * Runs the commands on a month's closing: listing its versions, comparing two of them, writing one
 * to a file, closing and reopening. closingCommand chooses by ctx.action; the three that only read
 * return before the right to close is tested, while close and reopen must pass
 * CardVersions::mayClose first. Listings go to ctx.out as tabbed text or CSV, and failures leave
 * through ctx.fail with exit code 1. changesCard stands apart and tells which actions count as
 * writing the card.
 */
#include "cli/ClosingCommands.h"

#include "cli/PublishCommands.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "infobase/Cursor.h"
#include "reports/ClosingPrints.h"
#include "reports/Spreadsheet.h"
#include "roster/CardVersions.h"
#include "roster/Workcard.h"
#include "shell/Session.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Month 5 of 2024 gives "05 - 2024".
QString monthText(int year, int month)
{
    return QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
}

// The first row of gmemory, or a null record when the table is not there or has no row, so test
// isNull before reading a field. The table's cursor is left on that first row.
Record options(Session& s)
{
    Cursor* g = s.table(Table::gmemory);
    if (!g)
        return {};
    g->first();
    return g->eof() ? Record() : g->record();
}

// Headings and rows both pass through here, which keeps a listing in one format from its first
// line to its last.
void line(CliContext& ctx, const QStringList& cells, bool csv)
{
    if (csv)
        ctx.out << Spreadsheet::csvLine(cells, Spreadsheet::CsvLocale::Plain);
    else
        ctx.out << cells.join(QLatin1Char('\t')) << '\n';
}

int versions(CliContext& ctx, Session& s, int year, int month)
{
    auto list = CardVersions::list(*s.infoBase(), year, month);
    if (!list)
        return ctx.fail(list.error());
    // The checker stores a choice in its declared spelling, so an exact comparison is enough.
    // Without the option the value is empty and the output is tabbed text.
    const bool csv = ctx.take(QStringLiteral("--format")) == QLatin1String("csv");
    line(ctx,
        { QStringLiteral("Versione"),
            QStringLiteral("Chiusa da"),
            QStringLiteral("Stazione"),
            QStringLiteral("Il"),
            QStringLiteral("Stato") },
        csv);
    for (const CardVersions::Version& v : list.value())
        line(ctx,
            { QString::number(v.versione),
                v.utente,
                v.stazione,
                shownStamp(v.quando),
                v.closed ? QStringLiteral("Chiusa") : QStringLiteral("Riaperta") },
            csv);
    // Kept out of CSV, where a reader would take the sentence for a row; there an empty list is
    // the headings alone.
    if (!csv && list.value().isEmpty())
        ctx.out << QStringLiteral("Il mese %1 non è mai stato chiuso.").arg(monthText(year, month)) << '\n';
    ctx.out.flush();
    return 0;
}

int diff(CliContext& ctx, Session& s, int year, int month)
{
    // The versions are the third and fourth words. at() needs them to exist, so the command's form
    // must declare them as required.
    const int v1 = ctx.args.at(2).toInt(); // checked with the command line
    const int v2 = ctx.args.at(3).toInt();
    auto changes = CardVersions::diff(*s.infoBase(), year, month, v1, v2);
    if (!changes)
        return ctx.fail(changes.error());
    const Record o = options(s);
    // The name shown for a page: 'A' reads orga, any other letter orga01, and a null page gives an
    // empty cell. When the options row is missing or the name is blank, the page letter itself is
    // shown.
    const auto orgName = [&](QChar page) {
        if (page.isNull())
            return QString();
        const QString name = o.isNull() ? QString() : o.trimmed(page == QLatin1Char('A') ? Field::orga : Field::orga01);
        return name.isEmpty() ? QString(page) : name;
    };
    const bool csv = ctx.take(QStringLiteral("--format")) == QLatin1String("csv");
    line(ctx,
        { QStringLiteral("Giorno"),
            QStringLiteral("Organizzazione"),
            QStringLiteral("Turno"),
            QStringLiteral("V1"),
            QStringLiteral("V2") },
        csv);
    for (const CardHistory::Change& c : changes.value()) {
        // No date has day 0, so a change whose giorno is not positive gets an empty day cell.
        const QString day = c.giorno > 0 ? shownDate(QDate(year, month, c.giorno)) : QString();
        // Trimmed before the replacement below, so only line breaks inside the text turn into " /
        // ", not those at its ends.
        QString before = c.prima.trimmed(), after = c.dopo.trimmed();
        if (!csv) {
            // One cell a line: a card note's line breaks would split it.
            before.replace(QLatin1Char('\n'), QLatin1String(" / "));
            after.replace(QLatin1Char('\n'), QLatin1String(" / "));
        }
        line(ctx, { day, orgName(c.orga), CardHistory::columnName(c.colonna), before, after }, csv);
    }
    // The closing count is for people reading the text; CSV holds nothing but headings and
    // changes.
    if (!csv)
        ctx.out << QStringLiteral("%1 celle diverse fra la versione %2 e la versione %3 del mese %4.")
                       .arg(changes.value().size())
                       .arg(v1)
                       .arg(v2)
                       .arg(monthText(year, month))
                << '\n';
    ctx.out.flush();
    return 0;
}

int versionFile(CliContext& ctx, Session& s, int year, int month)
{
    const int v = ctx.args.at(2).toInt(); // checked with the command line
    const QString output = ctx.take(QStringLiteral("--output"));
    const bool hours = ctx.take(QStringLiteral("--file")) == QLatin1String("hours");
    const bool orgB = ctx.take(QStringLiteral("--org")) == QLatin1String("B");
    // hours is tested first, so --org makes no difference with it. Without either option the
    // result is the worksheet of A.
    const CardVersions::File which = hours ? CardVersions::File::Hours
        : orgB                             ? CardVersions::File::WorksheetB
                                           : CardVersions::File::WorksheetA;
    // The output path is judged first, so an unsuitable one is refused before the version is read
    // and its file built.
    if (const QString why = OutputTarget::refusal(output); !why.isEmpty())
        return ctx.fail(why);
    auto version = CardVersions::read(*s.infoBase(), year, month, v);
    if (!version)
        return ctx.fail(version.error());
    auto bytes = CardVersions::file(version.value(), which);
    if (!bytes)
        return ctx.fail(bytes.error());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so the early
    // returns below leave an existing file of that name as it was.
    QSaveFile file(output);
    const QString cannot = QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(output));
    if (!file.open(QIODevice::WriteOnly))
        return ctx.fail(makeError(ErrorKind::Io, cannot, file.errorString()));
    if (!SavedFile::write(file, bytes.value()) || !SavedFile::commit(file))
        return ctx.fail(makeError(ErrorKind::Io, SavedFile::failure(file, output, cannot), file.errorString()));
    // Month and path go in through one arg call, so a percent sign followed by a digit in the path
    // is not taken for a place marker.
    ctx.out << QStringLiteral("%1 della versione %2 del mese %3 scritto in %4.")
                   .arg(hours ? QStringLiteral("Ore del Mese") : QStringLiteral("Foglio di Lavoro Mensile"))
                   .arg(v)
                   .arg(monthText(year, month), QDir::toNativeSeparators(output))
            << Qt::endl;
    return 0;
}

} // namespace

// plan writes only with --apply and otherwise counts as reading. A new action that writes the card
// must be added to this list; close and reopen are not in it and give false.
bool changesCard(const CliContext& ctx)
{
    static const QStringList writes { QStringLiteral("new"),
        QStringLiteral("generate"),
        QStringLiteral("delete"),
        QStringLiteral("set"),
        QStringLiteral("lock"),
        QStringLiteral("unlock"),
        QStringLiteral("copy") };
    return writes.contains(ctx.action)
        || (ctx.action == QLatin1String("plan") && ctx.takeFlag(QStringLiteral("--apply")));
}

int closingCommand(CliContext& ctx, Session& s, int year, int month)
{
    const QString& action = ctx.action;
    if (action == QLatin1String("versions"))
        return versions(ctx, s, year, month);
    if (action == QLatin1String("diff"))
        return diff(ctx, s, year, month);
    if (action == QLatin1String("version-file"))
        return versionFile(ctx, s, year, month);

    // The reading actions have returned by now. The right is tested once for closing and
    // reopening, before either one starts.
    if (auto r = CardVersions::mayClose(s.gs_username, s.gs_modify(), options(s)); !r)
        return ctx.fail(r.error());
    const QString station = s.cardParts().station;
    if (action == QLatin1String("close")) {
        auto v = ClosingPrints::closeMonth(*s.infoBase(), year, month, s.gs_username, station, Clock::now());
        if (!v)
            return ctx.fail(v.error());
        ctx.out << QStringLiteral("Mese %1 chiuso: versione %2.").arg(monthText(year, month)).arg(v.value())
                << Qt::endl;
        // Runs once the month is closed and the message flushed, and its outcome does not alter
        // the exit code. Reopening does not publish.
        publishAfterChange(ctx, s);
        return 0;
    }
    // Whatever action was not matched above ends here as a reopening, so callers must pass only
    // the actions this function handles. Without --reason the reason handed over is empty.
    if (auto r = CardVersions::reopen(
            *s.infoBase(), year, month, ctx.take(QStringLiteral("--reason")), s.gs_username, station, Clock::now());
        !r)
        return ctx.fail(r.error());
    ctx.out << QStringLiteral("Mese %1 riaperto.").arg(monthText(year, month)) << Qt::endl;
    return 0;
}
