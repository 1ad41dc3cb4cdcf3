/*
 * Copies the tables of the information base, and the station's own table when it lies in the same
 * folder, into one SQLite file each in a backup folder. A Plan is taken from the session first,
 * and copy() then works from the plan alone: it fills a work folder, renames a complete set into a
 * dated generation, prunes the old generations and last replaces the single files. Failures are
 * collected in the Report under the table's name. The two PH_ functions drive these steps; after a
 * copy of the whole base, record() carries the outcome to the error monitor, the log and the
 * station record.
 */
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
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {
// A missing cursor, an empty table and a blank field all give an empty string, which the callers
// take as "not set" and replace with their default.
QString stationField(const Session& s, const char* field)
{
    const Cursor* m = s.table(Table::MEMORY);
    return m && !m->eof() ? m->trimmed(QString::fromLatin1(field)) : QString();
}

QString fileOf(const QString& table) { return table + QStringLiteral(".sqlite"); }

// Qt keeps database connections in one table by name, and adding a name already there replaces the
// earlier connection. The UUID keeps each connection of a copy apart from the session's own and
// from those of another copy.
QString uniqueName(const char* what)
{
    return QStringLiteral("brivo-%1-%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Adds one line for the copy and one for each failed table, all with the same time. A log that
// cannot be opened is passed over, so it does not change the outcome of the copy.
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
        // Paths are compared as written first, then with links resolved. The second test needs
        // both files to exist: canonicalFilePath() is empty for a missing file, so two missing
        // files would otherwise look the same.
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

// The stamp has a fixed width, so comparing it as text is comparing it by time. The counter is
// compared as a number, so "-10" is newer than "-9"; a name without a counter reads as 0 and is
// the oldest of its second.
bool newerFirst(const QString& a, const QString& b)
{
    const auto ma = generationName().match(QFileInfo(a).fileName());
    const auto mb = generationName().match(QFileInfo(b).fileName());
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) > mb.captured(1);
    return ma.captured(2).toInt() > mb.captured(2).toInt();
}

// The first copy of a second has no counter and counts as 1. With 20300101-120000 and
// 20300101-120000-3 present, last becomes 3 and the new name ends in -4; with only the first
// present it ends in -2.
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

// The list comes newest first, so the entries from index keep onwards are the oldest. With five
// generations and keep 2, those at 2, 3 and 4 are discarded.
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

// copy() does not read from this folder: it opens plan.source, the location of the base the
// session has open.
QString sourceFolder(const Session& session)
{
    const QString ib = stationField(session, "ibpath");
    return ib.isEmpty() ? session.gs_lrp : ib;
}

// Lists the tables the session has open, together with the companion tables that have no cursor of
// their own. The result is the order in which copy() reports.
QStringList tablesToCopy(const Session& session)
{
    QStringList names;
    for (const TableDef* t : Schema::infoBaseTables()) {
        // The card's history and the holidays' years are written through the base, never browsed
        // with a cursor of the session: they go with the table they belong to.
        const QString owner = t == &Schema::cardHistory() || t == &Schema::cardSequence() || t == &Schema::cardLocks()
                || t == &Schema::cardVersions()
            ? Table::monthcrd
            : t == &Schema::holidayYears() || t == &Schema::everyYearHolidays()                      ? Table::lmh
            : t == &Schema::workerLimits() || t == &Schema::wishes() || t == &Schema::workerTokens() ? Table::employee
                                                                                                     : QString();
        // A companion is listed when its owner's cursor is open, so a card's history is not left
        // out merely because nothing browses it.
        const bool companion = !owner.isEmpty() && session.infoBase() && session.table(owner);
        if (session.table(t->name()) || companion)
            names << t->name();
    }
    const Database* ib = session.infoBase();
    // The station table is added only when a file-based base lies in the program folder itself.
    // Both paths are cleaned first, so a trailing slash or a ".." does not make one folder look
    // like two.
    if (ib && !ib->isPostgres() && QDir::cleanPath(ib->location().folder) == QDir::cleanPath(session.programFolder())
        && session.table(Table::MEMORY))
        names << Table::MEMORY;
    return names;
}

int generationsToKeep(const Session& session)
{
    const Cursor* m = session.table(Table::MEMORY);
    const qint64 n = m && !m->eof() ? m->record().integer(Field::ibbkgen) : 0;
    // Zero, a negative number or no station record gives the default. The cap is applied while the
    // value is still 64 bits wide, so the narrowing to int cannot overflow: 5000 becomes 999.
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

// Only folders whose name has the form of a generation are returned. prune() works from this list,
// so any other folder kept there is left alone.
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

// Gathers what copy() needs from the session, so that copy() itself takes no Session.
Plan plan(const Session& session, const QString& destination, const QStringList& tables)
{
    Plan p;
    if (const Database* ib = session.infoBase())
        p.source = ib->location();
    p.programFolder = session.programFolder();
    p.tables = tables;
    p.destination = Location::folderPath(destination.trimmed());
    p.generations = generationsToKeep(session);
    // Files the session holds open, checked by inUse() before a target is replaced. A PostgreSQL
    // base has no file of its own to protect.
    for (const Database* db : { session.station(), session.infoBase() }) {
        if (db && !db->isPostgres())
            p.inUse << db->location().file;
    }
    return p;
}

// The hook hears of a table with 0 rows when its turn comes and again with its row count when it
// is done. An empty folder or an empty table list gives an empty report, with nothing copied and
// nothing failed; callers must test for copied tables too.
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
    // Without a usable folder no table can be copied, so each one is reported as failed with the
    // same reason.
    if (!QDir().mkpath(folder)) {
        failAll(QStringLiteral("impossibile creare la cartella %1").arg(QDir::toNativeSeparators(folder)));
        return report;
    }
    QStringList files;
    for (const QString& t : plan.tables)
        files << fileOf(t);
    WorkFolder::sweep(folder, files);
    // What a copy killed while pruning left of a generation, renamed aside there.
    WorkFolder::sweep(generationsFolder(folder));
    WorkFolder work(folder);
    if (!work.isValid()) {
        failAll(QStringLiteral("impossibile scrivere nella cartella %1").arg(QDir::toNativeSeparators(folder)));
        return report;
    }

    // A failure in the work folder is said of the backup folder the user knows.
    auto failHere = [&](const QString& table, const QString& message) {
        fail(table, QString(message).replace(QDir::toNativeSeparators(work.path()), QDir::toNativeSeparators(folder)));
    };
    // Every table into the work folder, on connections of this copy only.
    QStringList complete;
    // Makes a file holding one table and lets fill() put the rows in. The table joins complete
    // only if both steps succeed, and complete decides later what may replace an earlier copy.
    auto copyOne = [&](int i, const std::function<Result<qint64>(const TableDef&, const QString&)>& fill) {
        const QString& table = plan.tables.at(i);
        const TableDef* def = Schema::find(table);
        if (hook)
            hook({ table, i, total, 0 });
        const QString conn = uniqueName("mirror");
        Result<void> done = SqliteFiles::createStandalone(work.filePath(fileOf(table)), { def }, conn);
        if (done) {
            auto rows = fill(*def, conn);
            // The error is kept in done instead of returning at once, so the connection below is
            // closed and removed after a failed fill as well.
            if (!rows)
                done = rows.error();
            else if (hook)
                hook({ table, i, total, rows.value() });
            // The file must be closed before its folder is renamed or the file is taken to its
            // final place. removeDatabase() comes second, when no QSqlDatabase object of this
            // function still refers to the connection.
            QSqlDatabase::database(conn, false).close();
            QSqlDatabase::removeDatabase(conn);
        }
        if (done)
            complete << table;
        else
            failHere(table,
                done.message()
                    + (done.error().cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(done.error().cause)));
    };
    // Indexes into plan.tables, split by where the rows come from: the information base or the
    // station file. A name the schema does not know fails here and goes no further, which also
    // rules out a complete generation.
    QVector<int> ofBase;
    int station = -1;
    for (int i = 0; i < total; ++i) {
        const TableDef* def = Schema::find(plan.tables.at(i));
        if (!def)
            fail(plan.tables.at(i), QStringLiteral("tabella sconosciuta"));
        else if (def == &Schema::memory())
            station = i;
        else
            ofBase << i;
    }
    auto failBase = [&](const QString& message) {
        for (int i : std::as_const(ofBase))
            failHere(plan.tables.at(i), message);
    };
    if (!ofBase.isEmpty()) {
        // Every table of the base as it stood at one moment: a card with its history, a holiday
        // with its every-year mark. SQLite: copied inside SQLite under one reading of the base;
        // PostgreSQL: one REPEATABLE READ snapshot for all the tables.
        auto opened = Database::openInfoBase(plan.source, Database::Open::Existing, uniqueName("mirror-source"));
        if (!opened) {
            failBase(opened.message()
                + (opened.error().cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(opened.error().cause)));
        } else if (!opened.value()->isPostgres()) {
            const QString file = opened.value()->location().file;
            // The base was opened to make sure it can be and to learn its file. The connection is
            // dropped here, as copyTablesFromFile() works from the file's path.
            opened.value().reset();
            QVector<const TableDef*> defs;
            QStringList targets;
            // defs, targets and made grow together, so position k is the same table in all three.
            // If the second of three tables cannot be created, made holds the first and the third,
            // and the row count at position 1 belongs to the third.
            QVector<int> made;
            for (int i : std::as_const(ofBase)) {
                const QString& table = plan.tables.at(i);
                const QString conn = uniqueName("mirror");
                auto r = SqliteFiles::createStandalone(work.filePath(fileOf(table)), { Schema::find(table) }, conn);
                QSqlDatabase::database(conn, false).close();
                QSqlDatabase::removeDatabase(conn);
                if (!r) {
                    failHere(table, r.message());
                    continue;
                }
                defs << Schema::find(table);
                targets << work.filePath(fileOf(table));
                made << i;
            }
            if (!made.isEmpty()) {
                if (hook)
                    hook({ plan.tables.at(made.first()), made.first(), total, 0 });
                auto rows = SqliteFiles::copyTablesFromFile(file, defs, targets, [&](int done) {
                    // Announces the next table once done of them are finished. When done reaches
                    // made.size() there is no next one, and the test keeps the index in range.
                    if (hook && done < made.size())
                        hook({ plan.tables.at(made.at(done)), made.at(done), total, 0 });
                });
                for (int k = 0; k < made.size(); ++k) {
                    const QString& table = plan.tables.at(made.at(k));
                    // There is one result for the whole set: if the copy fails, every table in
                    // made is reported as failed, even those announced as finished.
                    if (!rows) {
                        failHere(table,
                            rows.message()
                                + (rows.error().cause.isEmpty() ? QString()
                                                                : QStringLiteral(" (%1)").arg(rows.error().cause)));
                        continue;
                    }
                    complete << table;
                    if (hook)
                        hook({ table, made.at(k), total, rows.value().at(k) });
                }
            }
        } else {
            Database& source = *opened.value();
            QSqlQuery begin(source.sql());
            // The snapshot belongs to this connection, so each copyRows() below must read through
            // source.sql(). A second connection would see later changes, and a card could then
            // disagree with its history.
            if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) {
                failBase(QStringLiteral("lettura della base non riuscita (%1)").arg(begin.lastError().text()));
            } else {
                for (int i : std::as_const(ofBase))
                    copyOne(i, [&](const TableDef& def, const QString& conn) {
                        return SqliteFiles::copyRows(source.sql(), def, conn, [&](qint64 written) {
                            if (hook)
                                hook({ def.name(), i, total, written });
                        });
                    });
                // The transaction was read-only, so this just ends the snapshot after the last
                // table.
                QSqlQuery(source.sql()).exec(QStringLiteral("COMMIT"));
            }
        }
    }
    // The station table comes from its own file in the program folder, outside the snapshot of the
    // base.
    if (station >= 0) {
        auto opened = Database::open(Location::station(plan.programFolder),
            Schema::stationTables(),
            Database::Open::Existing,
            uniqueName("mirror-station"));
        if (!opened) {
            fail(plan.tables.at(station), opened.message());
        } else {
            const QString file = opened.value()->location().file;
            opened.value().reset();
            copyOne(station, [&](const TableDef& def, const QString& conn) {
                return SqliteFiles::copyRowsFromFile(file, def, conn);
            });
        }
    }
    // Tables in the order of the plan.
    std::sort(complete.begin(), complete.end(), [&](const QString& x, const QString& y) {
        return plan.tables.indexOf(x) < plan.tables.indexOf(y);
    });

    // A complete set becomes the newest generation in one rename.
    QString from = work.path();
    // One missing table is enough to make no generation, and then nothing is pruned either: a
    // partial copy does not push out an older full one. A plan with generations 0 skips this step
    // altogether.
    if (plan.generations > 0 && complete.size() == total && QDir().mkpath(generationsFolder(folder))) {
        const QString target = newGenerationPath(folder);
        if (work.handOver(target)) {
            report.generation = target;
            // After the rename the files lie in the generation folder, so the replacement below
            // must read from there. When there is no generation, it reads from the work folder.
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
    // Each entry begins with the table's name and a colon, so "lmh: message" is placed by "lmh".
    // The sort is stable to keep several failures of one table in the order they happened.
    std::stable_sort(report.failed.begin(), report.failed.end(), [&](const QString& a, const QString& b) {
        return plan.tables.indexOf(a.section(QLatin1Char(':'), 0, 0))
            < plan.tables.indexOf(b.section(QLatin1Char(':'), 0, 0));
    });
    // An empty name with the index equal to total tells the hook that the copy is over. The early
    // returns above do not send it.
    if (hook)
        hook({ QString(), total, total, 0 });
    return report;
}

// The log is written whether or not the copy succeeded. The time in the station record moves only
// when no table failed and at least one was copied, so an empty or partial copy does not pass for
// a recent one.
void record(Session& session, const Plan& plan, const Report& report)
{
    for (const QString& f : report.failed)
        SetErrorMonitor(session, InfoBaseCheck::errorNumber(ErrorKind::Io), f);
    appendLog(session, plan.destination, report);
    if (report.ok() && !report.copied.isEmpty()) {
        // The station record keeps the time of the last complete copy.
        if (Cursor* m = session.table(Table::MEMORY); m && !m->eof()) {
            m->setValue(Field::ibbktime, Clock::now());
            // A failed commit is undone in the cursor, so the new time does not linger there as an
            // unsaved change.
            if (!m->commit())
                m->revert();
        }
    }
}

} // namespace Mirroring

namespace {
// Adds to the caller's report instead of replacing it, so one report can gather several calls. A
// null pointer means the caller does not want it, and a call that made no generation leaves the
// earlier path in place.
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

// Copies the single table named by the file: "C:/data/lmh.dbf" gives "lmh", whatever the folder or
// the extension. True means it was copied with no failure. Failures go to the error monitor, but
// record() is not called, so neither the log nor the time of the last complete copy changes.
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

// Copies all the tables from tablesToCopy() and records the outcome. The return value is false on
// every path; what was copied and what failed is in report.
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
