/*
 * Lists the global options or changes one of them. Both actions work from the same field
 * descriptions, which supply the name, the label and the text shown for a value. A change passes
 * the checks on the field and on the user's rights before the value is set and saved, and the row
 * is then read again for the confirmation.
 */
#include "cli/OptionsCommands.h"

#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "archives/GlobalOptionFields.h"
#include "archives/GlobalOptions.h"
#include "cli/CliSession.h"
#include "common/TextTable.h"
#include "cli/PublishCommands.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/Spreadsheet.h"

#include <algorithm>

namespace {

int list(CliContext& ctx, Session& session)
{
    Cursor* gmemory = session.table(Table::gmemory);
    gmemory->first();
    // Without an options row an empty record is used, so the list still names each field.
    const Record options = gmemory->eof() ? Record() : gmemory->record();
    const bool csv = ctx.value(QStringLiteral("--format"), QStringLiteral("text")) == QLatin1String("csv");
    const auto& fields = GlobalOptionFields::all();
    if (csv) {
        const auto locale = Spreadsheet::CsvLocale::Plain;
        ctx.out << Spreadsheet::csvLine(
            { QStringLiteral("Campo"), QStringLiteral("Valore"), QStringLiteral("Descrizione") }, locale);
        for (const auto& f : fields)
            ctx.out << Spreadsheet::csvLine({ f.name, GlobalOptionFields::shown(options, f), f.label }, locale);
        ctx.out.flush();
        return 0;
    }
    TextTable text({ {}, {}, {} });
    // The text table puts the value last, after the description, while the CSV above has it
    // second; a program reading the CSV depends on that order.
    text.add({ QStringLiteral("Campo"), QStringLiteral("Descrizione"), QStringLiteral("Valore") });
    for (const auto& f : fields)
        text.add({ f.name, f.label, GlobalOptionFields::shown(options, f) });
    ctx.out << text.text();
    ctx.out.flush();
    return 0;
}

// An unknown name is answered first, as a usage error with the list of valid names, before rights
// are looked at.
int set(CliContext& ctx, Session& session)
{
    const QString name = ctx.args.at(0);
    const auto* field = GlobalOptionFields::find(name);
    if (!field) {
        QStringList names;
        for (const auto& f : GlobalOptionFields::all())
            names << f.name;
        return ctx.usage(
            QStringLiteral("Campo sconosciuto: %1 (i campi: %2).").arg(name, names.join(QStringLiteral(", "))));
    }
    // As the form: without the right to modify the options are only shown.
    if (auto r = requireRight(session, Rights::Modify); !r)
        return ctx.fail(r.error());
    // A second barrier for certain fields: the right to modify is not enough, the user must be the
    // administrator.
    if (GlobalOptionFields::administratorOnly(*field) && !UserAccounts::isAdministrator(session.gs_username))
        return ctx.fail(makeError(ErrorKind::Refused, GlobalOptionFields::kAdministratorOnly));
    // The words after the field name are joined with single spaces, so a value such as Via Roma 1
    // needs no quotes. With no further words the value is empty.
    const QString value = ctx.args.mid(1).join(QLatin1Char(' '));
    GlobalOptions options(*session.table(Table::gmemory));
    // This sets the value in the options object; save() below is the step that stores it.
    if (auto r = GlobalOptionFields::set(options, *field, value); !r)
        return ctx.fail(r.error());
    if (auto r = options.save(); !r) {
        // The wording is replaced, but the kind and the cause of the original error are kept for
        // whoever handles it.
        return ctx.fail(makeError(r.error().kind,
            QStringLiteral("Registrazione modifiche momentaneamente non possibile. Riprovare più tardi ..."),
            r.error().cause));
    }
    // The confirmation shows the value as the table now holds it, not as it was typed.
    Cursor* gmemory = session.table(Table::gmemory);
    gmemory->first();
    ctx.out
        << QStringLiteral("%1 (%2): %3").arg(field->label, name, GlobalOptionFields::shown(gmemory->record(), *field))
        << Qt::endl;
    // A folder just named fills at once, not at the next change of a card.
    if (name == Field::pubdir)
        publishAfterChange(ctx, session);
    return 0;
}

} // namespace

int cmdOptions(CliContext& ctx)
{
    // Whatever is not "list" is treated as set and opens the session for writing.
    const bool listing = ctx.action == QLatin1String("list");
    auto session = openCliSession(ctx, listing ? CliUse::ReadsOnly : CliUse::Writes, QStringList {});
    if (!session)
        return ctx.fail(session.error());
    return listing ? list(ctx, *session.value()) : set(ctx, *session.value());
}
