/*
 * Exports the card of one month to a calendar file, for everyone or for a single worker. A
 * worker's code is first turned into a name, then the month is read, and both go to the exporter
 * with the global options row. Each step that fails ends the command before the exporter is
 * called.
 */
#include "cli/ExportCommands.h"

#include "cli/CliSession.h"
#include "common/Clock.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "reports/ReportLayouts.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"
#include "shell/Session.h"

int cmdExport(CliContext& ctx)
{
    // The action, year, month and output are checked with the command line.
    const QString output = ctx.take(QStringLiteral("--output"));
    const int year = ctx.args.at(0).toInt();
    const int month = ctx.args.at(1).toInt();
    // 0 means that no worker was asked for. A typed code must be at least 1, so the two cannot be
    // confused; without one the name passed on stays empty.
    qint64 code = 0;
    if (ctx.has(QStringLiteral("--worker"))) {
        bool ok = false;
        code = ctx.take(QStringLiteral("--worker")).trimmed().toLongLong(&ok);
        if (!ok || code < 1)
            return ctx.usage(
                QStringLiteral("Codice del turnista non valido: %1").arg(ctx.take(QStringLiteral("--worker"))));
    }

    auto opened = openCliSession(ctx, CliUse::ReadsOnly, QStringList {}); // it reads through queries
    if (!opened)
        return ctx.fail(opened.error());
    Session& session = *opened.value();
    const Database& db = *session.infoBase();
    QString worker;
    if (code > 0) {
        auto name = WorkerShifts::workerName(db, code);
        if (!name)
            return ctx.fail(name.error());
        worker = name.value();
    }
    auto card = CardStore::readMonth(db, year, month);
    if (!card)
        return ctx.fail(card.error());
    const QString period = ReportLayouts::period(year, month);
    // A month without a card is a successful read with found false, so it needs its own check.
    if (!card.value().found)
        return ctx.fail(QStringLiteral("Nessuna scheda di lavoro per %1.").arg(period));

    Cursor* g = session.table(Table::gmemory);
    g->first();
    auto written
        = CalendarExport::exportMonth(*session.infoBase(), card.value(), g->record(), worker, output, Clock::now());
    if (!written)
        return ctx.fail(written.error());
    ctx.out << CalendarExport::writtenText(written.value(), output) << Qt::endl;
    return 0;
}
