/*
 * Ends a session's work by committing it or dropping it, and makes the copy that follows. Commit
 * and abandon both deal with the editors before the base, because an editor may hold text that no
 * buffer has yet.
 */
#include "shell/EndWork.h"

#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "shell/Session.h"

#include <QDir>

namespace EndWork {

Result<void> commitOpenWork(Session& session)
{
    // Each editor first, through its own confirm: some keep what is typed outside the buffers.
    if (auto r = session.openWork().confirmAll(); !r)
        return r;
    Database* ib = session.infoBase();
    // With no base or no open transaction there is nothing further to commit; the editors have
    // been confirmed by then.
    if (!ib || ib->transactionLevel() == 0)
        return {};
    for (const QString& name :
        { Table::MEMORY, Table::USERS, Table::gmemory, Table::lmh, Table::monthcrd, Table::employee }) {
        Cursor* c = session.table(name);
        if (c && c->isModified()) {
            // The first failing table ends the work here, before any transaction is ended. The
            // table's name is put in front of the message.
            if (auto r = c->commit(); !r)
                return makeError(r.kind(), QStringLiteral("Tabella %1: %2").arg(name, r.message()), r.error().cause);
        }
    }
    // Transactions nest, so one end is needed for each level still open.
    while (ib->transactionLevel() > 0)
        ib->endTransaction();
    return {};
}

void abandonOpenWork(Session& session)
{
    session.openWork().discardAll();
    if (Database* ib = session.infoBase())
        ib->rollbackAll();
}

Mirroring::Report mirror(Session& session, const Mirroring::Hook& hook)
{
    Mirroring::Report report;
    PH_InfoBaseMirroring(
        session, Mirroring::sourceFolder(session), Mirroring::destinationFolder(session), hook, &report);
    return report;
}

QStringList failureLines(const Session& session, const QString& destination, const Mirroring::Report& report)
{
    QStringList tables;
    for (const QString& f : report.failed)
        tables << f.section(QLatin1Char(':'), 0, 0);
    QStringList lines {
        QStringLiteral("La copia di riserva in %1 NON è riuscita.").arg(QDir::toNativeSeparators(destination)),
        QStringLiteral("Tabelle non copiate: %1.").arg(tables.join(QStringLiteral(", ")))
    };
    for (const QString& f : report.failed.mid(0, 6))
        lines << f;
    lines << QStringLiteral("Le copie precedenti restano com'erano; dettagli in %1.")
                 .arg(QDir::toNativeSeparators(Mirroring::logFile(session)))
          << QStringLiteral("La sessione di lavoro termina.");
    return lines;
}

} // namespace EndWork
