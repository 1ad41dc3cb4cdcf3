#include "shell/Mirroring.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "shell/InfoBaseCheck.h"
#include "shell/ProgramFolder.h"
#include "shell/Session.h"
#include "shell/SqliteFiles.h"
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {
QString stationField(const Session& s, const char* field)
{
    const Cursor* m = s.table(Table::MEMORY);
    return m && !m->eof() ? m->trimmed(QString::fromLatin1(field)) : QString();
}

QString fileOf(const QString& table) { return table + QStringLiteral(".sqlite"); }

QString uniqueName(const char* what)
{
    return QStringLiteral("brivo-%1-%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void appendLog(const Session& session, const QString& destination, const Mirroring::Report& report)
{
    QFile log(Mirroring::logFile(session));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString when = shownStamp(Clock::now());
    QString text = QStringLiteral("%1 copia in %2: %3 copiate (%4)")
                       .arg(when, QDir::toNativeSeparators(destination))
                       .arg(report.copied.size())
                       .arg(report.copied.join(QStringLiteral(", ")));
    if (!report.generation.isEmpty())
        text += QStringLiteral("; copia completa in %1").arg(QDir::toNativeSeparators(report.generation));
    for (const QString& f : report.failed)
        text += QStringLiteral("\n%1 NON COPIATA %2").arg(when, f);
    log.write((text + QLatin1Char('\n')).toUtf8());
}

// The station file or the information base itself: a copy must never be written over either.
bool inUse(const Mirroring::Plan& plan, const QString& target)
{
    const QFileInfo t(target);
    for (const QString& file : plan.inUse) {
        const QFileInfo open(file);
        if (open.absoluteFilePath() == t.absoluteFilePath()
            || (open.exists() && t.exists() && open.canonicalFilePath() == t.canonicalFilePath()))
            return true;
    }
    return false;
}

// Generation folders are named by the time of the copy, a counter added when two fall in one second.
const QRegularExpression& generationName()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    return re;
}

bool newerFirst(const QString& a, const QString& b)
{
    const auto ma = generationName().match(QFileInfo(a).fileName());
    const auto mb = generationName().match(QFileInfo(b).fileName());
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) > mb.captured(1);
    return ma.captured(2).toInt() > mb.captured(2).toInt();
}

QString newGenerationPath(const QString& destination)
{
    const QDir dir(Mirroring::generationsFolder(destination));
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Always newer than every copy of the same second, even one already pruned away.
    int last = 0;
    for (const QString& g : Mirroring::generations(destination)) {
        const auto m = generationName().match(QFileInfo(g).fileName());
        if (m.captured(1) == stamp)
            last = qMax(last, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt());
    }
    return last == 0 ? dir.filePath(stamp) : dir.filePath(QStringLiteral("%1-%2").arg(stamp).arg(last + 1));
}

void prune(const QString& destination, int keep)
{
    const QStringList all = Mirroring::generations(destination);
    // A copy killed while pruning never leaves half a generation behind.
    for (int i = keep; i < all.size(); ++i)
        WorkFolder::discard(all.at(i));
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
        // The card's history and the holidays' years are written through the base, never browsed
        // with a cursor of the session: they go with the table they belong to.
        const QString owner = t == &Schema::cardHistory() || t == &Schema::cardSequence() ? Table::monthcrd
            : t == &Schema::holidayYears() || t == &Schema::everyYearHolidays()           ? Table::lmh
                                                                                          : QString();
        const bool companion = !owner.isEmpty() && session.infoBase() && session.table(owner);
        if (session.table(t->name()) || companion)
            names << t->name();
    }
    const Database* ib = session.infoBase();
    if (ib && !ib->isPostgres() && QDir::cleanPath(ib->location().folder) == QDir::cleanPath(session.programFolder())
        && session.table(Table::MEMORY))
        names << Table::MEMORY;
    return names;
}

int generationsToKeep(const Session& session)
{
    const Cursor* m = session.table(Table::MEMORY);
    const qint64 n = m && !m->eof() ? m->record().integer(Field::ibbkgen) : 0;
    return n > 0 ? int(qMin<qint64>(n, 999)) : kDefaultGenerations;
}

QString logFile(const Session& session)
{
    return QDir(session.programFolder()).filePath(QStringLiteral("copia-di-riserva.log"));
}

QString generationsFolder(const QString& destination)
{
    return QDir(Location::folderPath(destination)).filePath(QStringLiteral("copie"));
}

QStringList generations(const QString& destination)
{
    QStringList out;
    const QDir dir(generationsFolder(destination));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (generationName().match(fi.fileName()).hasMatch())
            out << fi.absoluteFilePath();
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

Plan plan(const Session& session, const QString& destination, const QStringList& tables)
{
    Plan p;
    if (const Database* ib = session.infoBase())
        p.source = ib->location();
    p.programFolder = session.programFolder();
    p.tables = tables;
    p.destination = Location::folderPath(destination.trimmed());
    p.generations = generationsToKeep(session);
    for (const Database* db : { session.station(), session.infoBase() }) {
        if (db && !db->isPostgres())
            p.inUse << db->location().file;
    }
    return p;
}

Report copy(const Plan& plan, const Hook& hook)
{
    Report report;
    const int total = int(plan.tables.size());
    const QString folder = plan.destination;
    auto fail = [&](const QString& table, const QString& message) {
        report.failed << QStringLiteral("%1: %2").arg(table, message);
    };
    auto failAll = [&](const QString& message) {
        for (const QString& t : plan.tables)
            fail(t, message);
    };
    if (folder.isEmpty() || total == 0)
        return report;
    if (!QDir().mkpath(folder)) {
        failAll(QStringLiteral("impossibile creare la cartella %1").arg(QDir::toNativeSeparators(folder)));
        return report;
    }
    QStringList files;
    for (const QString& t : plan.tables)
        files << fileOf(t);
    WorkFolder::sweep(folder, files);
    WorkFolder work(folder);
    if (!work.isValid()) {
        failAll(QStringLiteral("impossibile scrivere nella cartella %1").arg(QDir::toNativeSeparators(folder)));
        return report;
    }

    // Every table into the work folder, on connections of this copy only.
    QStringList complete;
    {
        std::unique_ptr<Database> infoBase;
        std::unique_ptr<Database> station;
        for (int i = 0; i < total; ++i) {
            const QString& table = plan.tables.at(i);
            if (hook)
                hook({ table, i, total, 0 });
            const TableDef* def = Schema::find(table);
            if (!def) {
                fail(table, QStringLiteral("tabella sconosciuta"));
                continue;
            }
            std::unique_ptr<Database>& source = def == &Schema::memory() ? station : infoBase;
            if (!source) {
                auto opened = def == &Schema::memory()
                    ? Database::open(Location::station(plan.programFolder),
                        Schema::stationTables(),
                        Database::Open::Existing,
                        uniqueName("mirror-station"))
                    : Database::openInfoBase(plan.source, Database::Open::Existing, uniqueName("mirror-source"));
                if (!opened) {
                    fail(table, opened.message());
                    continue;
                }
                source = std::move(opened.value());
            }
            const QString conn = uniqueName("mirror");
            Result<void> done = SqliteFiles::createStandalone(work.filePath(fileOf(table)), { def }, conn);
            if (done) {
                auto rows = SqliteFiles::copyRows(source->sql(), *def, conn, [&](qint64 written) {
                    if (hook)
                        hook({ table, i, total, written });
                });
                if (!rows)
                    done = rows.error();
                QSqlDatabase::database(conn, false).close();
                QSqlDatabase::removeDatabase(conn);
            }
            if (done)
                complete << table;
            else
                fail(table,
                    done.message()
                        + (done.error().cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(done.error().cause)));
        }
    } // the source connections close here, before anything else is touched

    // A complete set becomes the newest generation in one rename.
    QString from = work.path();
    if (plan.generations > 0 && complete.size() == total && QDir().mkpath(generationsFolder(folder))) {
        const QString target = newGenerationPath(folder);
        if (work.handOver(target)) {
            report.generation = target;
            from = target;
            prune(folder, plan.generations);
        }
    }
    // And each table's file beside the generations is replaced by a complete one.
    for (const QString& table : std::as_const(complete)) {
        const QString target = QDir(folder).filePath(fileOf(table));
        if (inUse(plan, target)) {
            fail(table,
                QStringLiteral("la copia sostituirebbe il file in uso %1: scegliere un'altra cartella di riserva")
                    .arg(QDir::toNativeSeparators(target)));
            continue;
        }
        if (auto r = SqliteFiles::replaceWith(QDir(from).filePath(fileOf(table)), target); !r) {
            fail(table, r.message());
            continue;
        }
        report.copied << table;
    }
    // Tables in the order of the plan, whatever stage they failed at.
    std::sort(report.copied.begin(), report.copied.end(), [&](const QString& a, const QString& b) {
        return plan.tables.indexOf(a) < plan.tables.indexOf(b);
    });
    std::stable_sort(report.failed.begin(), report.failed.end(), [&](const QString& a, const QString& b) {
        return plan.tables.indexOf(a.section(QLatin1Char(':'), 0, 0))
            < plan.tables.indexOf(b.section(QLatin1Char(':'), 0, 0));
    });
    if (hook)
        hook({ QString(), total, total, 0 });
    return report;
}

void record(Session& session, const Plan& plan, const Report& report)
{
    for (const QString& f : report.failed)
        SetErrorMonitor(session, InfoBaseCheck::errorNumber(ErrorKind::Io), f);
    appendLog(session, plan.destination, report);
    if (report.ok() && !report.copied.isEmpty()) {
        // The station record keeps the time of the last complete copy.
        if (Cursor* m = session.table(Table::MEMORY); m && !m->eof()) {
            m->setValue(Field::ibbktime, Clock::now());
            if (!m->commit())
                m->revert();
        }
    }
}

} // namespace Mirroring

namespace {
void merge(Mirroring::Report* into, const Mirroring::Report& r)
{
    if (!into)
        return;
    into->copied << r.copied;
    into->failed << r.failed;
    if (!r.generation.isEmpty())
        into->generation = r.generation;
}
} // namespace

bool PH_SetMirroring(Session& session,
    const QString& fileName,
    const QString& destination,
    const Mirroring::Hook& hook,
    Mirroring::Report* report)
{
    const QString table = QFileInfo(fileName).completeBaseName();
    if (destination.trimmed().isEmpty())
        return false;
    if (!session.table(table) || !Schema::find(table))
        return false; // not a table of this session: not copied
    Mirroring::Plan plan = Mirroring::plan(session, destination, { table });
    plan.generations = 0; // one table alone is no generation
    const Mirroring::Report r = Mirroring::copy(plan, hook);
    for (const QString& f : r.failed)
        SetErrorMonitor(session, InfoBaseCheck::errorNumber(ErrorKind::Io), f);
    merge(report, r);
    return r.ok() && !r.copied.isEmpty();
}

bool PH_InfoBaseMirroring(Session& session,
    const QString& source,
    const QString& destination,
    const Mirroring::Hook& hook,
    Mirroring::Report* report)
{
    Q_UNUSED(source); // the session's own open tables are what is copied, wherever they lie
    if (destination.trimmed().isEmpty())
        return false;
    const Mirroring::Plan plan = Mirroring::plan(session, destination, Mirroring::tablesToCopy(session));
    const Mirroring::Report r = Mirroring::copy(plan, hook);
    Mirroring::record(session, plan, r);
    merge(report, r);
    return false;
}
