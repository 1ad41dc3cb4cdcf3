/*
 * Runs the actions on the worker registry that come in from the command line. One entry point
 * opens a session, copies the session's rights into a registry object and branches on the action.
 * For adding and changing, the option texts are converted first into field values plus a rotation
 * with its limits; the registry starts an edit once that conversion has succeeded, then applies,
 * saves, and cancels if either step fails. Showing, deleting, changing and renewing an address
 * first place the registry on the worker with the given code. A sheet import checks its rows
 * together and stores them when none was refused.
 */
#include "cli/EmployeeCommands.h"

#include "access/Rights.h"
#include "archives/EmployeeRegistry.h"
#include "archives/HolidayArchive.h"
#include "archives/WeeklyPattern.h"
#include "archives/WorkerTokens.h"
#include "archives/WorkerInput.h"
#include "cli/ArchiveCommands.h"
#include "cli/CliSession.h"
#include "cli/PublishCommands.h"
#include "infobase/Cursor.h"

#include <QFileInfo>

namespace {

// Literal option names for the checker (it keeps pointers to them).
constexpr const char* kFieldOptions[][2] = { { "--cognome", "TESTO" },
    { "--nome", "TESTO" },
    { "--sesso", "M|F" },
    { "--escludi", "0|1" },
    { "--via", "TESTO" },
    { "--civico", "TESTO" },
    { "--cap", "CIFRE" },
    { "--localita", "TESTO" },
    { "--comune", "TESTO" },
    { "--prov", "XX" },
    { "--paese", "TESTO" },
    { "--tel-casa", "TESTO" },
    { "--tel-ufficio", "TESTO" },
    { "--cellulare", "TESTO" },
    { "--telefax", "TESTO" },
    { "--email", "TESTO" },
    { "--note", "TESTO" },
    { "--wd01", "TURNO" },
    { "--wd02", "TURNO" },
    { "--wd03", "TURNO" },
    { "--wd04", "TURNO" },
    { "--wd05", "TURNO" },
    { "--wd06", "TURNO" },
    { "--wd07", "TURNO" },
    { "--wd101", "TURNO" },
    { "--wd102", "TURNO" },
    { "--wd103", "TURNO" },
    { "--wd104", "TURNO" },
    { "--wd105", "TURNO" },
    { "--wd106", "TURNO" },
    { "--wd107", "TURNO" },
    { "--settimane", "1..8" },
    { "--inizio", "DATA" },
    { "--settimana2", "T1;..;T14" },
    { "--settimana3", "T1;..;T14" },
    { "--settimana4", "T1;..;T14" },
    { "--settimana5", "T1;..;T14" },
    { "--settimana6", "T1;..;T14" },
    { "--settimana7", "T1;..;T14" },
    { "--settimana8", "T1;..;T14" },
    { "--max-turni", "N" },
    { "--max-notti", "N" },
    { "--organizzazioni", "A,B" },
    { "--turni-ammessi", "TURNI" } };

// The whole text must be a positive number: " 42 " gives 42, while "", "12a", "0" and "-3" give an
// Invalid error that quotes the text as typed.
Result<qint64> codeOf(const QString& text)
{
    bool ok = false;
    const qint64 code = text.trimmed().toLongLong(&ok);
    if (!ok || code <= 0)
        return makeError(ErrorKind::Invalid, QStringLiteral("\"%1\" non è un codice di turnista.").arg(text));
    return code;
}

// The worker of that code on display; false when there is none.
bool showCode(EmployeeRegistry& registry, qint64 code)
{
    // This is the registry's own cursor, so the seek also chooses the worker for the calls that
    // take no code: worker(), beginEditing() and removeCurrent() work on the record left current
    // here.
    Cursor& c = registry.employee();
    if (!c.setOrder(QStringLiteral("v1")))
        return false;
    // The key is sought as text, so the code on the record reached is compared once more as a
    // number before the worker counts as found.
    return c.seek(QString::number(code), Cursor::Match::Exact) && registry.worker().integer(Field::codice) == code;
}

// The names of the two organisations as the global options hold them. The limit options need them
// to be read and to be printed; both stay empty when there is no options row.
struct Organisations
{
    QString a;
    QString b;
};

Organisations organisations(Session& session)
{
    // No table or no current row gives two empty names, not an error, so a worker can still be
    // shown or edited.
    Cursor* options = session.table(Table::gmemory);
    if (!options || options->eof())
        return {};
    return { options->trimmed(Field::orga), options->trimmed(Field::orga01) };
}

// What add and set were given, converted by the registry form's rules.
Result<QHash<QString, QVariant>>
typedValues(const CliContext& ctx, const Organisations& orgs, WorkerInput::Cycle* cycle)
{
    // A field enters the map when its option was given. The set action depends on this to tell a
    // surname left out (no key) from a surname given empty (key with an empty text).
    QHash<QString, QVariant> values;
    for (const WorkerInput::FieldSpec& s : WorkerInput::specs()) {
        if (!ctx.has(s.option))
            continue;
        // The first value that does not convert ends the work, and its option name is put before
        // the message so the user knows which one to correct.
        auto v = WorkerInput::convert(s, ctx.take(s.option));
        if (!v)
            return makeError(ErrorKind::Invalid, QStringLiteral("%1: %2").arg(s.option, v.message()));
        values.insert(s.field, v.value());
    }
    if (ctx.has(QStringLiteral("--settimane"))) {
        bool ok = false;
        cycle->weeks = ctx.take(QStringLiteral("--settimane")).toInt(&ok);
        // toInt() returns 0 with ok false for text that is no number; 0 and negative numbers are
        // refused as well, so a typed cycle has at least one week.
        if (!ok || cycle->weeks < 1 || cycle->weeks > WeeklyPattern::kMaxWeeks)
            return makeError(
                ErrorKind::Invalid, QStringLiteral("--settimane: da 1 a %1.").arg(WeeklyPattern::kMaxWeeks));
    }
    if (ctx.has(QStringLiteral("--inizio"))) {
        auto d = HolidayArchive::typedDate(ctx.take(QStringLiteral("--inizio")));
        if (!d)
            return makeError(ErrorKind::Invalid, QStringLiteral("--inizio: %1").arg(d.message()));
        cycle->start = d.value();
    }
    // Starts at 2 because the first week lives in the worker's own record. The key is the week
    // number itself: --settimana3 is kept under 3. The stored rotation read in printWorker()
    // counts differently and has week 3 at index 1.
    for (int w = 2; w <= WeeklyPattern::kMaxWeeks; ++w) {
        const QString option = QStringLiteral("--settimana%1").arg(w);
        if (!ctx.has(option))
            continue;
        auto texts = WorkerInput::weekTexts(ctx.take(option));
        if (!texts)
            return makeError(ErrorKind::Invalid, QStringLiteral("%1: %2").arg(option, texts.message()));
        cycle->later.insert(w, texts.value());
    }
    // typedLimit() writes straight into cycle->limits. A failure halfway can leave the cycle
    // partly filled, which does no harm as both callers drop it when this method returns an error.
    for (const WorkerInput::LimitSpec& l : WorkerInput::limitSpecs()) {
        if (!ctx.has(l.option))
            continue;
        if (auto r = WorkerInput::typedLimit(cycle->limits, l, ctx.take(l.option), orgs.a, orgs.b); !r)
            return makeError(ErrorKind::Invalid, QStringLiteral("%1: %2").arg(l.option, r.message()));
    }
    return values;
}

// Prints the worker the registry stands on in three blocks: the plain fields, the limits, then the
// weeks of the rotation. The caller must have placed the registry with showCode() first.
void printWorker(CliContext& ctx, EmployeeRegistry& registry, const Organisations& orgs)
{
    const Record& r = registry.worker();
    ctx.out << QStringLiteral("Codice: %1").arg(r.integer(Field::codice)) << Qt::endl;
    for (const WorkerInput::FieldSpec& s : WorkerInput::specs()) {
        // The day patterns are left out here because they come out as whole weeks further down.
        if (s.kind == WorkerInput::Kind::Pattern)
            continue;
        // A flag is printed from its integer value, so it reads as a number such as 0 or 1, the
        // form --escludi takes.
        const QString value
            = s.kind == WorkerInput::Kind::Flag ? QString::number(r.integer(s.field)) : r.trimmed(s.field);
        ctx.out << QStringLiteral("%1: %2").arg(s.label, value) << Qt::endl;
    }
    const WorkerLimit limit = registry.storedLimit();
    for (const WorkerInput::LimitSpec& l : WorkerInput::limitSpecs())
        ctx.out << QStringLiteral("%1: %2").arg(l.label, WorkerInput::limitText(limit, l, orgs.a, orgs.b)) << Qt::endl;
    const WeeklyPattern::Rotation cycle = registry.storedRotation();
    // The start date matters just for a real rotation; a single week is still printed by the loop
    // below, without this line.
    if (cycle.weeks() > 1)
        ctx.out << QStringLiteral("Rotazione: %1 settimane dal %2")
                       .arg(cycle.weeks())
                       .arg(HolidayArchive::dateText(cycle.start))
                << Qt::endl;
    // Week 0 comes from the record and the later ones from a list that begins with the second
    // week, hence the shift: w = 2, printed as "Settimana 3", reads later.at(1).
    for (int w = 0; w < cycle.weeks(); ++w) {
        const WeeklyPattern::Week week = w == 0 ? WeeklyPattern::weekOf(r) : cycle.later.at(w - 1);
        for (int org = 0; org < 2; ++org) {
            QStringList days;
            for (int d = 0; d < 7; ++d) {
                // A week holds fourteen entries, seven days of organisation A followed by seven of
                // B: org 1 and d 2 read entry 9. An empty day prints as "-" so that each line
                // keeps its seven places.
                const QString t = week.at(size_t(org * 7 + d)).trimmed();
                days << (t.isEmpty() ? QStringLiteral("-") : t);
            }
            ctx.out << QStringLiteral("Settimana %1 %2: %3")
                           .arg(w + 1)
                           .arg(org == 0 ? QLatin1Char('A') : QLatin1Char('B'))
                           .arg(days.join(QStringLiteral(" | ")))
                    << Qt::endl;
        }
    }
}

// Reads the sheet, checks it as a whole, lists the rows that passed and then stores them. The
// accepted rows are listed even when others were refused, so the user sees both sides before
// correcting the sheet.
int importSheet(CliContext& ctx, Session& session, EmployeeRegistry& registry)
{
    auto cells = WorkerInput::readSheet(ctx.args.value(0));
    if (!cells)
        return ctx.fail(cells.error());
    const Organisations orgs = organisations(session);
    const WorkerInput::SheetCheck check = WorkerInput::checkSheet(registry, cells.value(), orgs.a, orgs.b);
    for (const WorkerInput::SheetRow& row : std::as_const(check.rows)) {
        QStringList beside;
        if (row.rotation.weeks() > 1)
            beside << QStringLiteral("rotazione di %1 settimane dal %2")
                          .arg(row.rotation.weeks())
                          .arg(HolidayArchive::dateText(row.rotation.start));
        if (const QString limits = WorkerInput::limitSummary(row.limit, orgs.a, orgs.b); !limits.isEmpty())
            beside << limits;
        ctx.out << QStringLiteral("riga %1: %2 %3%4")
                       .arg(row.row)
                       .arg(row.values.value(Field::tcognome).toString(),
                           row.values.value(Field::tnome).toString(),
                           beside.isEmpty() ? QString()
                                            : QStringLiteral(" (%1)").arg(beside.join(QStringLiteral("; "))))
                << Qt::endl;
    }
    // One refused row stops the whole import before store() is reached. Repeating with the
    // corrected sheet therefore does not meet rows left over from this attempt.
    if (!check.refused.isEmpty()) {
        for (const QString& r : std::as_const(check.refused))
            ctx.err << r << Qt::endl;
        ctx.err << QStringLiteral("Nessun turnista importato: correggere il foglio e ripetere.") << Qt::endl;
        return 1;
    }
    // The trial ends after the full check, so it reports the same refusals as a real import. It
    // must return before store(), since cmdWorker() opened the session for reading.
    if (ctx.has(QStringLiteral("--dry-run"))) {
        ctx.out << QStringLiteral("Da importare: %1 turnisti (prova: nulla è stato registrato).").arg(check.rows.size())
                << Qt::endl;
        return 0;
    }
    auto stored = WorkerInput::store(registry, check.rows);
    if (!stored)
        return ctx.fail(stored.error());
    ctx.out << QStringLiteral("Importati %1 turnisti.").arg(stored.value()) << Qt::endl;
    return 0;
}

} // namespace

// The table is constant and lasts as long as the program, so the pointers handed on stay valid. It
// is separate from the WorkerInput lists that typedValues() walks: a new option has to be entered
// in both places.
std::vector<CliOption> workerOptions()
{
    std::vector<CliOption> out;
    for (const auto& o : kFieldOptions)
        out.push_back(option(o[0], o[1]));
    return out;
}

// Actions that need no existing worker (list, import, add) come first. The others share one lookup
// by code, after which show, delete and new-address are tested in turn; what is left is treated as
// set.
int cmdWorker(CliContext& ctx)
{
    // Handed over before a session is opened here.
    if (ctx.action == QLatin1String("list"))
        return cmdEmployee(ctx);
    // Showing and trial runs ask for a reading session; the other actions reaching this point ask
    // for a writing one.
    const bool reads = ctx.action == QLatin1String("show") || ctx.has(QStringLiteral("--dry-run"));
    auto opened = openCliSession(ctx, reads ? CliUse::ReadsOnly : CliUse::Writes);
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    EmployeeRegistry registry(*session.table(Table::employee));
    // The registry is built from the table alone and knows nothing of the session, so the user's
    // rights have to be copied in before an action uses it.
    registry.mayNew = session.gs_new();
    registry.mayModify = session.gs_modify();
    registry.mayKill = session.gs_kill();

    if (ctx.action == QLatin1String("import"))
        return importSheet(ctx, session, registry);

    if (ctx.action == QLatin1String("add")) {
        WorkerInput::Cycle cycle;
        auto values = typedValues(ctx, organisations(session), &cycle);
        if (!values)
            return ctx.fail(values.error());
        // Looking up a missing key gives an empty text, so leaving out --cognome and giving it
        // empty are refused alike, before an empty worker is begun.
        if (values->value(Field::tcognome).toString().isEmpty())
            return ctx.fail(QStringLiteral("Indicare il cognome con --cognome."));
        if (auto r = registry.beginAdding(); !r)
            return ctx.fail(r.error());
        // save() runs only if apply() succeeded. Both failures meet in the one check below, where
        // cancel() closes the edit that beginAdding() opened.
        Result<void> r = WorkerInput::apply(registry, values.value(), cycle);
        if (r)
            r = registry.save();
        if (!r) {
            registry.cancel();
            return ctx.fail(r.error());
        }
        // The user never types a code for a new worker; it is read back from the registry after
        // the save.
        ctx.out << QStringLiteral("Turnista registrato con il codice %1.").arg(registry.worker().integer(Field::codice))
                << Qt::endl;
        return 0;
    }

    // A missing argument arrives as an empty text, which codeOf() refuses.
    auto code = codeOf(ctx.args.value(0));
    if (!code)
        return ctx.fail(code.error());
    if (!showCode(registry, code.value()))
        return ctx.fail(QStringLiteral("Nessun turnista con il codice %1.").arg(code.value()));

    if (ctx.action == QLatin1String("show")) {
        printWorker(ctx, registry, organisations(session));
        return 0;
    }
    if (ctx.action == QLatin1String("delete")) {
        if (auto r = registry.removeCurrent(); !r)
            return ctx.fail(r.error());
        ctx.out << QStringLiteral("Turnista %1 eliminato.").arg(code.value()) << Qt::endl;
        publishAfterChange(ctx, session); // his files go
        return 0;
    }
    if (ctx.action == QLatin1String("new-address")) {
        // The renewal works on the information base and not through the registry, so the
        // registry's mayModify flag does not cover it and the right is asked for here.
        if (auto r = requireRight(session, Rights::Modify); !r)
            return ctx.fail(r.error());
        auto token = WorkerTokens::renew(*session.infoBase(), code.value());
        if (!token)
            return ctx.fail(token.error());
        ctx.out << QStringLiteral("Nuovo indirizzo del turnista %1: %2.html (il calendario: %2.ics).")
                       .arg(code.value())
                       .arg(token.value())
                << Qt::endl;
        publishAfterChange(ctx, session); // the old files go
        return 0;
    }
    // set
    WorkerInput::Cycle cycle;
    auto values = typedValues(ctx, organisations(session), &cycle);
    if (!values)
        return ctx.fail(values.error());
    // Unlike add, a missing --cognome is fine and leaves the surname as it is; giving it empty is
    // refused.
    if (values->contains(Field::tcognome) && values->value(Field::tcognome).toString().isEmpty())
        return ctx.fail(QStringLiteral("Il cognome non può essere vuoto."));
    if (auto r = registry.beginEditing(); !r)
        return ctx.fail(r.error());
    // The same cycle as in add: a failed apply() skips save(), and either failure cancels the edit
    // before the error is reported.
    Result<void> r = WorkerInput::apply(registry, values.value(), cycle);
    if (r)
        r = registry.save();
    if (!r) {
        registry.cancel();
        return ctx.fail(r.error());
    }
    ctx.out << QStringLiteral("Turnista %1 modificato.").arg(code.value()) << Qt::endl;
    return 0;
}
