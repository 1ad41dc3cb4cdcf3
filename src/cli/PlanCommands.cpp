/*
 * Plans the shifts of a month's card and works on its single cells. Planning loads the card,
 * builds the solver's input from it and from the global options, prints the proposed changes and
 * records them on request. The cell actions share one check of day, organisation and column, then
 * lock or unlock the cell, put a worker in it, or list who could take it. The card must be
 * positioned on the month before anything is read from it.
 */
#include "cli/PlanCommands.h"

#include "cli/CliSession.h"
#include "common/Clock.h"
#include "roster/CardLocks.h"
#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/Spreadsheet.h"
#include "roster/PlanSource.h"
#include "roster/Planner.h"
#include "roster/Workcard.h"

namespace {

// Quotes a CSV cell when it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b". Other texts pass unchanged.
QString field(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// Without --apply the plan is only printed. The rows come out before the card is changed, so they
// are there even if recording the plan fails.
int planCard(CliContext& ctx, Session& s, Workcard& card, int year, int month)
{
    const bool apply = ctx.takeFlag(QStringLiteral("--apply"));
    const bool csv = ctx.take(QStringLiteral("--format")).toLower() == QLatin1String("csv");
    // 0 stands for no --time-limit, in which case the input keeps the limit it came with. A typed
    // 0 is refused, so it cannot be taken for that.
    double limit = 0;
    if (const QString text = ctx.take(QStringLiteral("--time-limit")); !text.isEmpty()) {
        bool ok = false;
        limit = text.toDouble(&ok);
        if (!ok || limit <= 0 || limit > 86400)
            return ctx.usage(QStringLiteral("Tempo non valido: indicare i secondi, da 1 a 86400."));
    }
    // Asked for before the solver runs, so a user without the right does not wait for a plan that
    // could not be recorded.
    if (apply) {
        if (auto r = requireRight(s, 2); !r)
            return ctx.fail(r.error());
    }
    const QString monthText
        = QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
    if (!card.goToCard(year, month))
        return ctx.fail(QStringLiteral("Scheda Lavoro Mensile %1 non presente.").arg(monthText));
    // Loading follows positioning and comes before PlanSource::read(), which takes its data from
    // the card. The set and candidates actions below keep the same order.
    card.GetData();
    card.ShowMonth();
    Cursor* g = s.table(Table::gmemory);
    if (g)
        g->first();
    // A missing table or row gives an empty record, and the reader is still called.
    const Record options = g && !g->eof() ? g->record() : Record();
    auto input = PlanSource::read(*s.infoBase(), card, options);
    if (!input)
        return ctx.fail(input.error());
    if (limit > 0)
        input.value().timeLimit = limit;
    const Planner::Input& in = input.value();
    const Planner::Result plan = Planner::solve(in);
    // Page 'A' is the first organisation of the input, any other page the second.
    const auto org = [&](char page) { return in.organisations.at(page == 'A' ? 0 : 1); };
    // Writes one row in the chosen format: quoted cells joined by commas, or plain cells joined by
    // tabs. The header rows are added by the callers, for CSV alone.
    const auto line = [&](const QStringList& cells) {
        if (csv) {
            QStringList quoted;
            for (const QString& c : cells)
                quoted << field(c);
            ctx.out << quoted.join(QLatin1Char(',')) << '\n';
        } else {
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    };
    // Three outcomes are told apart, in this order: the solver gave a reason, it found nothing in
    // the time allowed, or some shifts have nobody to take them.
    if (!plan.ok()) {
        if (!plan.failure.isEmpty()) {
            ctx.out.flush();
            return ctx.fail(plan.failure);
        }
        if (plan.uncovered.isEmpty()) {
            ctx.out.flush();
            return ctx.fail(QStringLiteral("Nessun turno trovato nel tempo concesso: riprovare con più tempo."));
        }
        if (csv)
            line({ QStringLiteral("Giorno"),
                QStringLiteral("Organizzazione"),
                QStringLiteral("Turno"),
                QStringLiteral("Turnista"),
                QStringLiteral("Motivo") });
        // One row for each worker and reason, so a shift that three workers cannot take prints
        // three rows. The closing message counts shifts, so it says 1 for that case.
        for (const Planner::Uncovered& u : plan.uncovered) {
            for (const auto& [name, why] : u.reasons)
                line({ shownDate(QDate(year, month, u.cell.day)),
                    org(u.cell.page),
                    Planner::columnName(u.cell.column),
                    name,
                    why });
        }
        // Flushed before the failure is reported, so that the rows come out ahead of the message.
        ctx.out.flush();
        return ctx.fail(QStringLiteral("%1 turni non coperti da nessun turnista: nulla registrato sulla Scheda Lavoro "
                                       "Mensile %2.")
                            .arg(plan.uncovered.size())
                            .arg(monthText));
    }
    if (csv)
        line({ QStringLiteral("Giorno"),
            QStringLiteral("Organizzazione"),
            QStringLiteral("Turno"),
            QStringLiteral("Prima"),
            QStringLiteral("Dopo"),
            QStringLiteral("Motivo") });
    for (const Planner::Change& c : plan.changes)
        line({ shownDate(QDate(year, month, c.cell.day)),
            org(c.cell.page),
            Planner::columnName(c.cell.column),
            c.before,
            c.after,
            c.reason });
    // The summary is kept out of the CSV, which stays a pure table. The gap is a fraction: 0.012
    // prints as 1.2 %.
    if (!csv) {
        ctx.out << QStringLiteral("%1 modifiche, scarto dall'ottimo %2 %, %3 s.")
                       .arg(plan.changes.size())
                       .arg(plan.gap * 100, 0, 'f', 1)
                       .arg(plan.seconds, 0, 'f', 1)
                << '\n';
    }
    ctx.out.flush();
    if (apply) {
        if (auto r = PlanSource::apply(card, plan); !r)
            return ctx.fail(r.error());
        if (!csv)
            ctx.out << QStringLiteral("Pianificazione registrata sulla Scheda Lavoro Mensile %1.").arg(monthText)
                    << Qt::endl;
    }
    return 0;
}

// The arguments from the third on are day, organisation and column; they are checked before the
// card is touched. lock, unlock and set are tested by name and end with a return, and anything
// else lists the candidates.
int cellCommand(CliContext& ctx, Session& s, Workcard& card, int year, int month)
{
    const QString& action = ctx.action;
    const QDate first(year, month, 1);
    bool dayOk = false, columnOk = false;
    const int day = ctx.args.value(2).toInt(&dayOk);
    const QString page = ctx.args.value(3).toUpper();
    const int column = ctx.args.value(4).toInt(&columnOk);
    // The month must be valid before its length means anything. The upper bound follows the
    // calendar: day 31 is refused for April.
    if (!first.isValid() || !dayOk || day < 1 || day > first.daysInMonth())
        return ctx.usage(QStringLiteral("Giorno non valido: indicare un giorno del mese."));
    if (page != QLatin1String("A") && page != QLatin1String("B"))
        return ctx.usage(QStringLiteral("Organizzazione non valida: indicare A o B."));
    if (!columnOk
        || std::find(Planner::kColumns.cbegin(), Planner::kColumns.cend(), column) == Planner::kColumns.cend())
        return ctx.usage(QStringLiteral("Colonna non valida: indicare 1, 2, 3, 6 o 7."));
    const Planner::Cell cell { day, page == QLatin1String("A") ? 'A' : 'B', column };
    const QString monthText
        = QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
    if (!card.goToCard(year, month))
        return ctx.fail(QStringLiteral("Scheda Lavoro Mensile %1 non presente.").arg(monthText));
    Cursor* g = s.table(Table::gmemory);
    if (g)
        g->first();
    const Record options = g && !g->eof() ? g->record() : Record();
    QString org = options.isNull() ? QString() : options.trimmed(cell.page == 'A' ? Field::orga : Field::orga01);
    // Without a name in the options the letter A or B is shown, so the messages always name an
    // organisation.
    if (org.isEmpty())
        org = page;
    // The first of the month is day 1, hence day - 1: day 5 adds four days.
    const QString where
        = QStringLiteral("%1 di %2 del %3").arg(Planner::columnName(column), org, shownDate(first.addDays(day - 1)));

    if (action == QLatin1String("lock") || action == QLatin1String("unlock")) {
        if (auto r = requireRight(s, 2); !r)
            return ctx.fail(r.error());
        const bool lock = action == QLatin1String("lock");
        // A lock goes straight to the information base, without the card's beginModify() and
        // confirm(). The cell's present text is passed along with the user, the station and the
        // time.
        if (auto r = CardLocks::set(*s.infoBase(),
                year,
                month,
                cell,
                lock,
                card.days(cell.page).text(day, column),
                { card.user, card.historyStation(), Clock::now() });
            !r)
            return ctx.fail(r.error());
        ctx.out << (lock ? QStringLiteral("%1 bloccato.") : QStringLiteral("%1 sbloccato.")).arg(where) << Qt::endl;
        return 0;
    }
    if (action == QLatin1String("set")) {
        if (auto r = requireRight(s, 2); !r)
            return ctx.fail(r.error());
        // A name of several words needs no quotes, and extra spaces are dropped. No name at all is
        // valid and empties the cell.
        const QString typed = ctx.args.mid(5).join(QLatin1Char(' ')).simplified();
        QString name;
        if (!typed.isEmpty()) {
            for (const WorkerEntry& w : card.workers()) {
                // The whole name must match, ignoring case, and the registry's spelling is what
                // goes into the cell: "rossi mario" stores "Rossi Mario" if it is written so
                // there. If several entries match, the last one is taken.
                if (w.cono.trimmed().compare(typed, Qt::CaseInsensitive) == 0)
                    name = w.cono.trimmed();
            }
            // An unknown name is refused here, before the card is opened for modification; going
            // on with it would empty the cell.
            if (name.isEmpty())
                return ctx.fail(QStringLiteral("Turnista non presente nell'anagrafica: %1").arg(typed));
        }
        card.GetData();
        card.ShowMonth();
        // From here the card is being modified, so each later failure has to call annul() before
        // it returns; confirm() is what records the change.
        if (auto r = card.beginModify(); !r)
            return ctx.fail(r.error());
        if (!card.setCell(cell.page, day, column, name)) {
            card.annul();
            return ctx.fail(QStringLiteral("Turno non modificabile."));
        }
        if (auto r = card.confirm(Clock::now()); !r) {
            card.annul();
            return ctx.fail(r.error());
        }
        ctx.out << (name.isEmpty() ? QStringLiteral("%1 vuoto.").arg(where)
                                   : QStringLiteral("%1: %2.").arg(where, name))
                << Qt::endl;
        return 0;
    }
    // candidates
    const bool csv = ctx.take(QStringLiteral("--format")).toLower() == QLatin1String("csv");
    card.GetData();
    card.ShowMonth();
    auto input = PlanSource::read(*s.infoBase(), card, options);
    if (!input)
        return ctx.fail(input.error());
    // The days of both organisations are passed, even though the cell belongs to one of them.
    const QVector<Planner::Candidate> all = Planner::candidates(input.value(), card.days('A'), card.days('B'), cell);
    if (csv)
        ctx.out << "Turnista,Motivo" << '\n';
    // An empty reason means that the worker is free to take the shift. The text says "Disponibile"
    // for it, while the CSV leaves the cell empty.
    for (const Planner::Candidate& c : all) {
        if (csv)
            ctx.out << field(c.name) << ',' << field(c.reason) << '\n';
        else
            ctx.out << c.name << '\t' << (c.reason.isEmpty() ? QStringLiteral("Disponibile") : c.reason) << '\n';
    }
    ctx.out.flush();
    return 0;
}
