/*
 * Carries out the card command of brivo-cli, from listing and showing monthly cards to creating,
 * filling, copying and deleting them. cmdCard takes the action and month from the context, opens a
 * session for reading or writing and picks a branch; list, history and the closing actions are
 * answered before a Workcard is loaded, the rest share one loaded card. Creating a card runs in a
 * fixed order: requireRight, beginNew, an optional filling step, then confirm, with annul if
 * filling or confirm fails. For output, show hands TableOutput a text form and a workbook form,
 * while history and checkCard write straight to ctx.out.
 */
#include "cli/CardCommands.h"

#include "cli/CliSession.h"
#include "cli/ClosingCommands.h"
#include "cli/PlanCommands.h"
#include "cli/TableOutput.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "roster/CardHistory.h"
#include "roster/CardStore.h"
#include "roster/CardVersions.h"
#include "roster/RosterCheck.h"
#include "reports/Spreadsheet.h"
#include "roster/Workcard.h"

namespace {

// Month first, padded to two digits, then the year padded to four: year 2024 and month 3 give "03
// - 2024". The messages and the card list share this form.
QString monthText(int year, int month)
{
    return QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
}

// Builds one string through the line lambda, which alone knows whether a row becomes CSV or padded
// text. The heading and the days go through it with seven cells each, so both forms keep the same
// columns.
QString showText(Workcard& card, const DayArray& days, bool csv, Spreadsheet::CsvLocale locale)
{
    const MonthLabels& labels = card.labels();
    const QStringList heading { QStringLiteral("GG"),
        QStringLiteral("Mattino Guardia"),
        QStringLiteral("Pomeriggio Guardia"),
        QStringLiteral("Notte Guardia"),
        QStringLiteral("Mattino Servizio"),
        QStringLiteral("Pomeriggio Servizio"),
        QStringLiteral("Nota") };
    QString out;
    // Captures out by reference and appends to it, so rows appear in the order of the calls.
    auto line = [&](const QStringList& cells) {
        if (csv) {
            out += Spreadsheet::csvLine(cells, locale);
        } else {
            // The first cell gets 7 characters, each middle one 24 and a space, and the last is
            // left free because a note has no fixed length. leftJustified pads but does not cut,
            // so a name of 30 characters stays whole and pushes the rest of its row to the right.
            // Trimming the row drops the padding left behind by an empty note.
            QString text = cells.first().leftJustified(7);
            for (int i = 1; i < cells.size() - 1; ++i)
                text += cells.at(i).leftJustified(24) + QLatin1Char(' ');
            out += (text + cells.last()).trimmed() + QLatin1Char('\n');
        }
    };
    line(heading);
    // Days count from 1 while labels count from 0, hence labels[d - 1]. The array has the same
    // size for every month; slots that fall outside this one are skipped by inMonth.
    for (int d = 1; d <= DayArray::Days; ++d) {
        if (!labels[d - 1].inMonth)
            continue;
        QStringList cells { labels[d - 1].text };
        // The order here has to match the heading above: three guard columns, then two service
        // columns, then the note.
        for (int column : { DayArray::MorningGuard,
                 DayArray::AfternoonGuard,
                 DayArray::NightGuard,
                 DayArray::MorningService,
                 DayArray::AfternoonService })
            cells << days.text(d, column).trimmed();
        cells << days.text(d, DayArray::Note).trimmed();
        line(cells);
    }
    return out;
}

// The card must already stand on the wanted month, since cmdCard calls goToCard first. The output
// options are read before anything else, so a bad one ends the command with its own code before
// the card's data is fetched.
int show(CliContext& ctx, Session& session, Workcard& card, const QString& org)
{
    TableOutput output;
    if (int code = 0; !output.read(ctx, code))
        return code;
    // The day arrays are read only after these two calls; days() below and the workbook both
    // depend on them.
    card.GetData();
    card.ShowMonth();
    // The text form shows a single organisation: B when asked for, otherwise A, also when --org is
    // absent.
    const DayArray& days = card.days(org == QLatin1String("B") ? 'B' : 'A');
    Cursor* g = session.table(Table::gmemory);
    if (g)
        g->first();
    const Record options = g ? g->record() : Record();
    const QString orga = options.trimmed(Field::orga);
    const QString orga01 = options.trimmed(Field::orga01);
    // A callable, so the workbook is built only if it is called. Removing the last or the first
    // sheet relies on Spreadsheet::card returning A before B.
    auto sheets = [&] {
        QVector<Spreadsheet::Sheet> all
            = Spreadsheet::card(card.days('A'), card.days('B'), card.year(), card.month(), orga, orga01);
        // --org keeps the one organisation asked for; without it the workbook holds both.
        if (org == QLatin1String("A"))
            all.removeLast();
        else if (org == QLatin1String("B"))
            all.removeFirst();
        return all;
    };
    // The second argument puts a literal %1 back into the message, for example "Scheda Lavoro
    // Mensile 03 - 2024 scritta in %1.", so that a place is still open in the text handed to
    // write.
    return output.write(
        ctx,
        [&] { return showText(card, days, output.csv(), output.locale); },
        sheets,
        QStringLiteral("Scheda Lavoro Mensile %1 scritta in %2.")
            .arg(monthText(card.year(), card.month()), QStringLiteral("%1")));
}

// Quotes a field only when it holds a comma, a quote or a line feed, and doubles the quotes
// inside: a"b becomes "a""b", while plain text passes unchanged. The rows that use it are joined
// with commas.
QString csvField(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The rows of a month, the deleted card's included: there may be no card to open.
int history(CliContext& ctx, Session& s, int year, int month, const QString& format)
{
    // Asks the infobase by year and month without going through a Workcard. A failed read returns
    // before a heading is printed.
    auto rows = CardHistory::read(*s.infoBase(), year, month);
    if (!rows)
        return ctx.fail(rows.error());
    // Without the options table both names stay empty and the rows are still shown.
    const Cursor* gmemory = s.table(Table::gmemory);
    const QString orgA = gmemory ? gmemory->trimmed(Field::orga) : QString();
    const QString orgB = gmemory ? gmemory->trimmed(Field::orga01) : QString();
    const bool csv = format == QLatin1String("csv");
    auto line = [&](const QStringList& cells) {
        if (csv) {
            QStringList quoted;
            for (const QString& c : cells)
                quoted << csvField(c);
            ctx.out << quoted.join(QLatin1Char(',')) << '\n';
        } else {
            // One change a line: a card note's line breaks and tabs would split it.
            QStringList flat;
            // The two-character line break is replaced before the single one. The other way round,
            // "a\r\nb" would keep a stray carriage return instead of becoming "a / b". QString(c)
            // makes a copy because replace changes its object and the cells are const.
            for (const QString& c : cells)
                flat << QString(c)
                            .replace(QLatin1String("\r\n"), QLatin1String(" / "))
                            .replace(QLatin1Char('\n'), QLatin1String(" / "))
                            .replace(QLatin1Char('\t'), QLatin1Char(' '));
            ctx.out << flat.join(QLatin1Char('\t')) << '\n';
        }
    };
    line(CardHistory::headings());
    for (const CardHistory::Entry& e : rows.value())
        line(CardHistory::shownCells(e, year, month, orgA, orgB));
    // The headings are already out at this point. An empty month in CSV is therefore a heading
    // alone, so a program reading it meets no sentence among the rows.
    if (!csv && rows.value().isEmpty())
        ctx.out << QStringLiteral("Nessuna modifica registrata per la Scheda Lavoro Mensile %1.")
                       .arg(monthText(year, month))
                << '\n';
    ctx.out.flush();
    return 0;
}

// What the card should be looked at for, never a refusal: 0 whatever is found, 1 only when the card
// cannot be read.
int checkCard(CliContext& ctx, Session& s, Workcard& card, const QString& format)
{
    // GetData and ShowMonth bring the card's month into its arrays before RosterCheck looks at it,
    // the same order as in show.
    card.GetData();
    card.ShowMonth();
    const Cursor* gmemory = s.table(Table::gmemory);
    // A cursor past its end has no row to read, so it is treated like a missing table: an empty
    // Record, which orgName tests for.
    const Record options = gmemory && !gmemory->eof() ? gmemory->record() : Record();
    const QVector<RosterProblem> problems = RosterCheck::check(card, options);
    // Falls back to the page letter, so the organisation column is never blank: a page B without a
    // name is shown as "B".
    const auto orgName = [&](char page) {
        const QString name = options.isNull() ? QString() : options.trimmed(page == 'A' ? Field::orga : Field::orga01);
        return name.isEmpty() ? QString(QLatin1Char(page)) : name;
    };
    const bool csv = format.toLower() == QLatin1String("csv");
    if (csv)
        ctx.out << "Giorno,Organizzazione,Turno,Turnista,Problema" << '\n';
    for (const RosterProblem& p : problems) {
        const QStringList cells { shownDate(QDate(card.year(), card.month(), p.day)),
            orgName(p.page),
            RosterCheck::slotName(p.column),
            p.worker,
            p.problem };
        if (csv) {
            QStringList quoted;
            for (const QString& c : cells)
                quoted << csvField(c);
            ctx.out << quoted.join(QLatin1Char(',')) << '\n';
        } else {
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
    // The summary belongs to the text form only; the CSV output holds nothing but the heading and
    // the rows.
    if (!csv) {
        const QString month = monthText(card.year(), card.month());
        // Notes are listed with the problems but counted apart. Five rows, two of them notes, end
        // in "3 problemi ..., 2 note"; a single note alone ends in "Nessun problema ..., 1 nota".
        const auto notes
            = std::count_if(problems.cbegin(), problems.cend(), [](const RosterProblem& p) { return p.note; });
        const auto found = problems.size() - notes;
        QString summary = found == 0
            ? QStringLiteral("Nessun problema sulla Scheda Lavoro Mensile %1").arg(month)
            : QStringLiteral("%1 problemi sulla Scheda Lavoro Mensile %2").arg(found).arg(month);
        if (notes > 0)
            summary += notes == 1 ? QStringLiteral(", 1 nota") : QStringLiteral(", %1 note").arg(notes);
        ctx.out << summary << '.' << '\n';
    }
    ctx.out.flush();
    return 0;
}

} // namespace

// Expects words already checked against the command table: each action but list has at least a
// year and a month, and copy has four numbers. The branches return the exit code, so their order
// decides what is checked before what.
int cmdCard(CliContext& ctx)
{
    const QString& action = ctx.action;
    const QString org = ctx.take(QStringLiteral("--org")).toUpper();
    const bool generate = ctx.takeFlag(QStringLiteral("--generate"));
    int year = 0, month = 0; // checked with the command line
    // list takes no month, so reading the arguments for it would index past the end.
    if (action != QLatin1String("list")) {
        year = ctx.args.at(0).toInt();
        month = ctx.args.at(1).toInt();
    }

    // An action missing from this list opens the session for writing. That includes plan, even
    // without --apply, and candidates.
    const bool reads = action == QLatin1String("list") || action == QLatin1String("show")
        || action == QLatin1String("history") || action == QLatin1String("check") || action == QLatin1String("versions")
        || action == QLatin1String("diff") || action == QLatin1String("version-file");
    auto session = action == QLatin1String("list")
        ? openCliSession(ctx, CliUse::ReadsOnly, QStringList {}) // the summaries come from one query
        : openCliSession(ctx, reads ? CliUse::ReadsOnly : CliUse::Writes);
    if (!session)
        return ctx.fail(session.error());

    // s refers into session, which must therefore live until the command ends. The card declared
    // later is destroyed before it.
    Session& s = *session.value();
    if (action == QLatin1String("list")) {
        auto cards = CardStore::summaries(*s.infoBase());
        if (!cards)
            return ctx.fail(cards.error());
        for (const CardStore::Summary& c : cards.value()) {
            const QString stamp = shownStamp(c.modifyDate, c.modifyTime);
            ctx.out
                << monthText(c.anno, c.mese)
                << QStringLiteral("\tmodificata da %1 il %2\t%3 registrazioni").arg(c.modifyby, stamp).arg(c.howmany)
                << QLatin1Char('\n');
        }
        ctx.out.flush();
        return 0;
    }
    // Placed before the card is loaded and looked up, so a month whose card is gone still gets an
    // answer.
    if (action == QLatin1String("history"))
        return history(ctx, s, year, month, ctx.take(QStringLiteral("--format")));
    // Handed over ahead of the closed-month test below, which would otherwise stand between reopen
    // and the closed month it is meant for.
    if (action == QLatin1String("close") || action == QLatin1String("reopen") || action == QLatin1String("versions")
        || action == QLatin1String("diff") || action == QLatin1String("version-file"))
        return closingCommand(ctx, s, year, month);
    // Said at once; the write itself refuses a month closed meanwhile.
    if (changesCard(ctx)) {
        // For a copy the month that changes is the target. With 2024 3 2024 4 the test is on
        // April, and a closed March can still serve as the source here.
        const bool copy = action == QLatin1String("copy");
        if (auto r = CardVersions::refuseClosed(
                *s.infoBase(), copy ? ctx.args.at(2).toInt() : year, copy ? ctx.args.at(3).toInt() : month);
            !r)
            return ctx.fail(r.error());
    }
    Workcard card(s.cardParts());
    if (auto r = card.load(); !r)
        return ctx.fail(r.error());

    const QString missing = QStringLiteral("Scheda Lavoro Mensile %1 non presente.").arg(monthText(year, month));
    if (action == QLatin1String("show")) {
        if (!card.goToCard(year, month))
            return ctx.fail(missing);
        return show(ctx, s, card, org);
    }
    if (action == QLatin1String("check")) {
        if (!card.goToCard(year, month))
            return ctx.fail(missing);
        return checkCard(ctx, s, card, ctx.take(QStringLiteral("--format")));
    }
    // No goToCard here: planCard and cellCommand receive the card only loaded, together with the
    // month to work on.
    if (action == QLatin1String("plan"))
        return planCard(ctx, s, card, year, month);
    if (action == QLatin1String("set") || action == QLatin1String("lock") || action == QLatin1String("unlock")
        || action == QLatin1String("candidates"))
        return cellCommand(ctx, s, card, year, month);
    if (action == QLatin1String("new")) {
        if (auto r = requireRight(s, 1); !r)
            return ctx.fail(r.error());
        // The first of the month stands for the whole card. A failure here returns without annul,
        // because no new card has been begun.
        if (auto r = card.beginNew(QDate(year, month, 1)); !r)
            return ctx.fail(r.error());
        // The turns are generated into the arrays before confirm, so the card is confirmed with
        // them already in place. If generation fails, annul drops the card just begun.
        if (generate) {
            if (auto r = card.generateIntoArrays(); !r) {
                card.annul();
                return ctx.fail(r.error());
            }
        }
        if (auto r = card.confirm(Clock::now()); !r) {
            card.annul();
            // A duplicate or a refusal carries a message the user can act on, so it is shown as it
            // is. Other errors get the general request to try again later.
            return ctx.fail(r.kind() == ErrorKind::DuplicateKey || r.kind() == ErrorKind::Refused
                    ? r.message()
                    : QStringLiteral("Aggiunta momentaneamente non possibile. Riprovare più tardi ..."));
        }
        ctx.out << QStringLiteral("Scheda Lavoro Mensile %1 creata.").arg(monthText(year, month)) << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("generate")) {
        if (auto r = requireRight(s, 2); !r)
            return ctx.fail(r.error());
        if (!card.goToCard(year, month))
            return ctx.fail(missing);
        // The current data is fetched before makeTurn works on the card. Unlike new, this branch
        // has no confirm or annul of its own.
        card.GetData();
        if (auto r = card.makeTurn(Clock::now()); !r)
            return r.kind() == ErrorKind::Refused
                ? ctx.fail(r.error())
                : ctx.fail(
                    QStringLiteral("Registrazione modifiche momentaneamente non possibile. Riprovare più tardi ..."));
        ctx.out << QStringLiteral("Turni generati sulla Scheda Lavoro Mensile %1.").arg(monthText(year, month))
                << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("copy")) {
        const int toYear = ctx.args.at(2).toInt();
        const int toMonth = ctx.args.at(3).toInt();
        if (auto r = requireRight(s, 1); !r)
            return ctx.fail(r.error());
        // Never over a card already there: the copy makes a new card only.
        if (card.goToCard(toYear, toMonth))
            return ctx.fail(QStringLiteral("Scheda Lavoro Mensile %1 già presente: la copia crea solo schede nuove.")
                                .arg(monthText(toYear, toMonth)));
        if (auto r = card.beginNew(QDate(toYear, toMonth, 1)); !r)
            return ctx.fail(r.error());
        // The new card for the target month is begun first, then filled from the source month, and
        // only then confirmed. A source that cannot be copied leads to annul.
        if (auto r = card.copyFrom(year, month); !r) {
            card.annul();
            return ctx.fail(r.error());
        }
        if (auto r = card.confirm(Clock::now()); !r) {
            card.annul();
            return ctx.fail(r.kind() == ErrorKind::DuplicateKey || r.kind() == ErrorKind::Refused
                    ? r.message()
                    : QStringLiteral("Aggiunta momentaneamente non possibile. Riprovare più tardi ..."));
        }
        ctx.out << QStringLiteral("Scheda Lavoro Mensile %1 creata come copia di %2.")
                       .arg(monthText(toYear, toMonth), monthText(year, month))
                << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("delete")) {
        if (auto r = requireRight(s, 3); !r)
            return ctx.fail(r.error());
        if (!card.goToCard(year, month))
            return ctx.fail(missing);
        // NotFound keeps its own message next to Refused: the card was there for goToCard but can
        // be gone by the time of the deletion.
        if (auto r = card.deleteCurrent(); !r)
            return ctx.fail(r.kind() == ErrorKind::NotFound || r.kind() == ErrorKind::Refused
                    ? r.message()
                    : QStringLiteral("Eliminazione momentaneamente non possibile. Riprovare più tardi ..."));
        ctx.out << QStringLiteral("Scheda Lavoro Mensile %1 eliminata.").arg(monthText(year, month)) << Qt::endl;
        return 0;
    }
    // The card forms in the command table each have a branch above. A form added there without a
    // branch here ends up on this line.
    return ctx.usage(QStringLiteral("Operazione sconosciuta: %1").arg(action));
}
