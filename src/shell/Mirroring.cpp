#include "shell/Mirroring.h"

#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "shell/Clock.h"
#include "shell/InfoBaseCheck.h"
#include "shell/ProgramFolder.h"
#include "shell/Session.h"
#include "shell/SqliteFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

namespace {
QString stationField(const Session& s, const char* field)
{
    const Cursor* m = s.table(QStringLiteral("MEMORY"));
    return m && !m->eof() ? m->trimmed(QString::fromLatin1(field)) : QString();
}

void note(Session& session, Mirroring::Report* report, const QString& table, const Error& e)
{
    const QString line = QStringLiteral("%1: %2").arg(table, e.message);
    if (report)
        report->failed << line;
    SetErrorMonitor(session, InfoBaseCheck::errorNumber(e.kind), line);
}

void appendLog(const Session& session, const QString& destination, const Mirroring::Report& report)
{
    QFile log(Mirroring::logFile(session));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString when = Clock::now().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    QString text = QStringLiteral("%1 copia in %2: %3 copiate (%4)")
                       .arg(when, QDir::toNativeSeparators(destination))
                       .arg(report.copied.size())
                       .arg(report.copied.join(QStringLiteral(", ")));
    for (const QString& f : report.failed)
        text += QStringLiteral("\n%1 NON COPIATA %2").arg(when, f);
    log.write((text + QLatin1Char('\n')).toUtf8());
}
} // namespace

namespace Mirroring {

QString destinationFolder(const Session& session)
{
    const QString backup = stationField(session, "ibbackup");
    return backup.isEmpty() ? QDir::toNativeSeparators(ProgramFolder::defaultBackupFolder(session.programFolder()))
                            : backup;
}

QString sourceFolder(const Session& session)
{
    const QString ib = stationField(session, "ibpath");
    return ib.isEmpty() ? session.gs_lrp : ib;
}

QStringList tablesToCopy(const Session& session)
{
    QStringList names;
    for (const TableDef* t : Schema::infoBaseTables()) {
        if (session.table(t->name()))
            names << t->name();
    }
    const Database* ib = session.infoBase();
    if (ib && !ib->isPostgres()
        && QDir::cleanPath(ib->location().folder) == QDir::cleanPath(session.programFolder())
        && session.table(QStringLiteral("MEMORY")))
        names << QStringLiteral("MEMORY");
    return names;
}

QString logFile(const Session& session)
{
    return QDir(session.programFolder()).filePath(QStringLiteral("copia-di-riserva.log"));
}

} // namespace Mirroring

namespace {
// The station file or the information base itself: a copy must never be written over either.
bool isOpenContainer(const Session& session, const QString& target)
{
    const QString wanted = QFileInfo(target).absoluteFilePath();
    for (const Database* db : {session.station(), session.infoBase()}) {
        if (!db || db->isPostgres())
            continue;
        const QFileInfo open(db->location().file);
        if (open.absoluteFilePath() == wanted || (open.exists() && open.canonicalFilePath() == QFileInfo(target).canonicalFilePath()))
            return true;
    }
    return false;
}
} // namespace

bool PH_SetMirroring(Session& session, const QString& fileName, const QString& destination, const Mirroring::Hook& hook,
                     Mirroring::Report* report)
{
    const QString table = QFileInfo(fileName).completeBaseName();
    if (destination.trimmed().isEmpty())
        return false;
    if (hook)
        hook(table, 0);
    const QString folder = Location::folderPath(destination);
    if (!QDir().mkpath(folder)) {
        note(session, report, table,
             makeError(ErrorKind::Io, QStringLiteral("impossibile creare la cartella %1").arg(QDir::toNativeSeparators(folder))));
        return false;
    }
    const Cursor* cursor = session.table(table);
    if (!cursor || !cursor->database())
        return false; // not a table of this session: not copied
    const TableDef& def = cursor->def();
    QTemporaryDir work;
    if (!work.isValid()) {
        note(session, report, table, makeError(ErrorKind::Io, QStringLiteral("cartella temporanea non disponibile")));
        return false;
    }
    const QString temp = QDir(work.path()).filePath(table + QStringLiteral(".sqlite"));
    const QString conn = QStringLiteral("brivo-mirror-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result<void> done = SqliteFiles::createStandalone(temp, {&def}, conn);
    if (done) {
        if (auto rows = SqliteFiles::copyRows(*cursor->database(), def, conn); !rows)
            done = rows.error();
        QSqlDatabase::database(conn, false).close();
        QSqlDatabase::removeDatabase(conn);
    }
    const QString target = QDir(folder).filePath(table + QStringLiteral(".sqlite"));
    if (done && isOpenContainer(session, target))
        done = makeError(ErrorKind::Io,
                         QStringLiteral("la copia sostituirebbe il file in uso %1: scegliere un'altra cartella di riserva")
                             .arg(QDir::toNativeSeparators(target)));
    if (done) {
        done = SqliteFiles::replaceWith(temp, target, [&](qint64 written) {
            if (hook)
                hook(table, written);
        });
    }
    if (!done) {
        note(session, report, table, done.error());
        return false;
    }
    if (report)
        report->copied << table;
    return true;
}

bool PH_InfoBaseMirroring(Session& session, const QString& source, const QString& destination,
                          const Mirroring::Hook& hook, Mirroring::Report* report)
{
    Q_UNUSED(source); // the session's own open tables are what is copied, wherever they lie
    if (destination.trimmed().isEmpty())
        return false;
    Mirroring::Report local;
    Mirroring::Report& r = report ? *report : local;
    for (const QString& table : Mirroring::tablesToCopy(session))
        PH_SetMirroring(session, table + QStringLiteral(".sqlite"), destination.trimmed(), hook, &r);
    appendLog(session, Location::folderPath(destination.trimmed()), r);
    if (r.ok()) {
        // The station record keeps the time of the last complete copy.
        if (Cursor* m = session.table(QStringLiteral("MEMORY")); m && !m->eof()) {
            m->setValue(QStringLiteral("ibbktime"), Clock::now());
            if (!m->commit())
                m->revert();
        }
    }
    return false;
}
