/*
 * Writes the shift publication, either on request or as a follow-up to another command. Both entry
 * points hand the information base and the current time to Publication and differ in how a failure
 * counts: cmdPublish turns it into its exit code, publishAfterChange only prints what comes back.
 */
#include "cli/PublishCommands.h"

#include "cli/CliSession.h"
#include "common/Clock.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/Publication.h"

#include <QDir>

namespace {

Record options(Session& session)
{
    // A table that cannot be had and a table with no rows both give an empty Record, so publish
    // sees no options set instead of a crash.
    Cursor* g = session.table(Table::gmemory);
    if (!g)
        return {};
    g->first(); // read afresh: another station may have set the folder meanwhile
    return g->eof() ? Record() : g->record();
}

} // namespace

void publishAfterChange(CliContext& ctx, Session& session)
{
    const QStringList lines = Publication::publishAfterChange(*session.infoBase(), Clock::now());
    if (!lines.isEmpty())
        ctx.err << lines.join(QLatin1Char('\n')) << Qt::endl;
}

int cmdPublish(CliContext& ctx)
{
    auto opened = openCliSession(ctx, CliUse::Writes, QStringList { Table::employee });
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    auto done = Publication::publish(*session.infoBase(), options(session), Clock::now());
    if (!done)
        return ctx.fail(done.error());
    // With no folder set, done still holds a value, so this flag has to be tested before the
    // folder and index are shown.
    if (done.value().off)
        return ctx.fail(QStringLiteral("Nessuna Cartella di Pubblicazione nelle opzioni globali: indicarla con "
                                       "brivo-cli options set pubdir CARTELLA."));
    // The folder goes in with the last arg call, so a percent sign in its path is not taken for a
    // placeholder.
    ctx.out << QStringLiteral("Pubblicati i turni di %1 %2 in %3.")
                   .arg(done.value().workers)
                   .arg(done.value().workers == 1 ? QStringLiteral("turnista") : QStringLiteral("turnisti"),
                       QDir::toNativeSeparators(done.value().folder))
            << Qt::endl;
    ctx.out << QStringLiteral("Indice per il coordinatore: %1").arg(QDir::toNativeSeparators(done.value().index))
            << Qt::endl;
    return 0;
}
