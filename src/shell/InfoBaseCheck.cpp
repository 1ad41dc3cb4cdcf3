#include "shell/InfoBaseCheck.h"

#include "infobase/Database.h"
#include "infobase/Location.h"
#include "shell/Session.h"
#include "shell/SqliteFiles.h"
#include "shell/StationSessions.h"
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

namespace {

QString uniqueName(const char* what)
{
    return QStringLiteral("brivo-%1-%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A raw connection to one SQLite file for the span of `work`, removed afterwards.
template <typename F>
void withFile(const QString& file, bool readOnly, F&& work)
{
    const QString name = uniqueName("file");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        work(db, db.open());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// REINDEX and VACUUM cannot be prepared on PostgreSQL: they go as plain statements.
Result<void> utility(Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    if (!q.exec(sql))
        return makeError(ErrorKind::Database, QStringLiteral("Operazione non riuscita."), q.lastError().text());
    q.finish();
    return {};
}

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(file);
}

} // namespace

namespace InfoBaseCheck {

int errorNumber(ErrorKind kind)
{
    // Numbers of our own, one per kind of failure, so a developer can tell them apart.
    return 1700 + int(kind);
}

FileCheck checkFile(const QString& file)
{
    FileCheck fc;
    fc.file = file;
    fc.exists = QFileInfo::exists(file);
    if (!fc.exists) {
        fc.problems << QStringLiteral("file non trovato");
        return fc;
    }
    withFile(file, true, [&](QSqlDatabase& db, bool opened) {
        if (!opened) {
            fc.problems << db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
            fc.problems << q.lastError().text();
            return;
        }
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line != QLatin1String("ok"))
                fc.problems << line;
        }
        if (q.lastError().isValid())
            fc.problems << q.lastError().text();
        q.finish();
        if (fc.problems.isEmpty()) {
            fc.consistent = true;
            return;
        }
        // A problem is an index's when it names one, or names a b-tree whose root is an index.
        static const QRegularExpression tree(QStringLiteral("^Tree (\\d+) page"));
        static const QRegularExpression index(QStringLiteral("\\bindex\\b"), QRegularExpression::CaseInsensitiveOption);
        fc.onlyIndexes = true;
        for (const QString& p : std::as_const(fc.problems)) {
            if (p.startsWith(QLatin1String("*** in database")))
                continue;
            if (index.match(p).hasMatch())
                continue;
            const auto m = tree.match(p);
            bool isIndex = false;
            if (m.hasMatch()) {
                QSqlQuery t(db);
                t.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE rootpage = ?"));
                t.addBindValue(m.captured(1).toInt());
                isIndex = t.exec() && t.next() && t.value(0).toString() == QLatin1String("index");
                t.finish();
            }
            if (!isIndex) {
                fc.onlyIndexes = false;
                break;
            }
        }
    });
    return fc;
}

Salvaged salvageRows(const QString& file, const TableDef& def)
{
    Salvaged out;
    withFile(file, false, [&](QSqlDatabase& db, bool opened) {
        if (!opened)
            return;
        const QString cols = SqliteFiles::storedColumns(def).join(QStringLiteral(", "));
        const int n = SqliteFiles::storedColumns(def).size();
        const QString table = Database::quoted(def.name());
        QMap<qint64, QVariantList> rows;
        auto take = [&](QSqlQuery& q) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            rows.insert(row.at(0).toLongLong(), row);
        };
        // First the plain scan in id order: it reads everything up to the first damaged page.
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(cols, table))) {
                while (q.next())
                    take(q);
            }
            q.finish();
        }
        // Then every id up to the highest the file still knows, one by one: a lookup only touches
        // the pages on its own path, so rows beyond a damaged page are still found.
        qint64 highest = rows.isEmpty() ? 0 : rows.lastKey();
        for (const QString& sql : {QStringLiteral("SELECT max(id) FROM %1").arg(table),
                                   QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(def.name())}) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(sql) && q.next())
                highest = qMax(highest, q.value(0).toLongLong());
            q.finish();
        }
        highest = qMin<qint64>(highest, qint64(rows.size()) + 5'000'000);
        QSqlQuery one(db);
        one.setForwardOnly(true);
        one.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(cols, table));
        for (qint64 id = 1; id <= highest; ++id) {
            if (rows.contains(id))
                continue;
            one.bindValue(0, id);
            if (!one.exec()) {
                ++out.unreadable;
                continue;
            }
            if (one.next())
                take(one);
            else if (one.lastError().isValid())
                ++out.unreadable;
            one.finish();
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out.rows.push_back(it.value());
    });
    return out;
}

Result<QString> keepAside(const QString& file)
{
    const QString aside = SqliteFiles::asideName(file, QStringLiteral("danneggiato"));
    if (!QFile::copy(file, aside))
        return makeError(ErrorKind::Io,
                         QStringLiteral("Impossibile mettere da parte il file danneggiato %1: nessuna riparazione.")
                             .arg(shown(file)));
    const QString journal = file + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::copy(journal, aside + QStringLiteral("-journal"));
    return aside;
}

Result<RepairOutcome> repairFile(const QString& file, const QVector<const TableDef*>& tables, const QString& aside)
{
    RepairOutcome out;
    // The damaged file is kept exactly as it was found before anything touches it.
    out.asideFile = aside;
    if (out.asideFile.isEmpty()) {
        auto kept = keepAside(file);
        if (!kept)
            return kept.error();
        out.asideFile = kept.value();
    }

    QVector<Salvaged> salvaged;
    for (const TableDef* t : tables) {
        salvaged.push_back(salvageRows(file, *t));
        out.rowsKept += salvaged.last().rows.size();
        out.rowsLost += salvaged.last().unreadable;
        out.lines << QStringLiteral("%1: %2 righe recuperate, %3 illeggibili")
                         .arg(t->name())
                         .arg(salvaged.last().rows.size())
                         .arg(salvaged.last().unreadable);
    }
    if (out.rowsKept == 0)
        return makeError(ErrorKind::Database,
                         QStringLiteral("Il file %1 è illeggibile: nessuna riga recuperabile, il file resta com'è. "
                                        "Copia del file danneggiato: %2. Ripristinare da una copia di riserva.")
                             .arg(shown(file), shown(out.asideFile)));

    // Beside the file, not in the system's temporary folder: a killed repair leaves its work where
    // the next check clears it away.
    WorkFolder work(QFileInfo(file).absolutePath());
    if (!work.isValid())
        return makeError(ErrorKind::Io, QStringLiteral("Impossibile creare una cartella di lavoro temporanea."));
    Location loc;
    loc.folder = work.path();
    loc.file = QDir(work.path()).filePath(QFileInfo(file).fileName());
    loc.display = shown(loc.file);
    {
        auto db = Database::open(loc, tables, Database::Open::Create, uniqueName("rebuild"));
        if (!db)
            return db.error();
        for (int i = 0; i < tables.size(); ++i) {
            if (auto r = SqliteFiles::insertRows(db.value()->connectionName(), *tables.at(i), salvaged.at(i).rows); !r)
                return r.error();
        }
    }
    if (auto r = SqliteFiles::replaceWith(loc.file, file); !r)
        return r.error();
    // A journal of the damaged file (kept aside with it) would be played back into the new one.
    const QString journal = file + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && QFileInfo::exists(out.asideFile + QStringLiteral("-journal")))
        QFile::remove(journal);
    return out;
}

namespace {

struct Run
{
    Report& report;
    const Options& options;
    int done = 0;
    int total = 0;

    void advance(int tables)
    {
        done = qMin(done + tables, total);
        if (options.tables)
            options.tables(done, total);
    }

    void line(const QString& text)
    {
        report.lines << text;
        if (options.progress)
            options.progress(text);
    }
    void fail(ErrorKind kind, const QString& message)
    {
        report.errors.push_back({errorNumber(kind), message});
        line(QStringLiteral("ERRORE: ") + message);
    }
    void fail(const Error& e) { fail(e.kind, e.message); }

    // Check and, unless verifying only, repair of one SQLite file. False when the file is unusable.
    bool checkAndRepair(const QString& name, const QString& file, const QVector<const TableDef*>& tables)
    {
        line(QStringLiteral("Controllo di %1 ...").arg(name));
        const FileCheck fc = checkFile(file);
        if (!fc.exists) {
            fail(ErrorKind::NotFound, QStringLiteral("%1: file %2 non trovato.").arg(name, shown(file)));
            return false;
        }
        if (fc.consistent) {
            line(QStringLiteral("%1: integro.").arg(name));
            return true;
        }
        report.damaged = true;
        line(QStringLiteral("%1: DANNEGGIATO (%2).").arg(name, fc.problems.mid(0, 3).join(QStringLiteral("; "))));
        if (options.verifyOnly)
            return false;
        const auto others = StationSessions::liveOthersInFile(file);
        QVector<StationSessions::Entry> foreign;
        for (const auto& e : others) {
            if (e.id != options.ownSession)
                foreign.push_back(e);
        }
        if (!foreign.isEmpty()) {
            fail(ErrorKind::Busy, QStringLiteral("%1 è in uso da %2: riparazione non eseguita.")
                                      .arg(name, StationSessions::describe(foreign)));
            return false;
        }
        auto aside = keepAside(file);
        if (!aside) {
            fail(aside.error());
            return false;
        }
        if (fc.onlyIndexes) {
            bool done = false;
            withFile(file, false, [&](QSqlDatabase& db, bool opened) {
                QSqlQuery q(db);
                done = opened && q.exec(QStringLiteral("REINDEX"));
                q.finish();
            });
            if (done && checkFile(file).consistent) {
                report.repaired = true;
                line(QStringLiteral("%1: indici ricostruiti, tutte le righe conservate; il file com'era è in %2.")
                         .arg(name, shown(aside.value())));
                return true;
            }
        }
        auto r = repairFile(file, tables, aside.value());
        if (!r) {
            fail(r.error());
            return false;
        }
        report.repaired = true;
        for (const QString& l : r->lines)
            line(QStringLiteral("%1: %2").arg(name, l));
        line(QStringLiteral("%1: ricostruito; il file danneggiato è conservato in %2.").arg(name, shown(r->asideFile)));
        return true;
    }

    void rebuild(const QString& programFolder, const Location& loc)
    {
        auto opened = Database::openInfoBase(loc, Database::Open::Existing, uniqueName("rebuild"));
        if (!opened) {
            fail(opened.error());
            return;
        }
        Database& db = *opened.value();
        QVector<StationSessions::Entry> foreign;
        if (auto live = StationSessions::liveOthers(db, options.ownSession); live)
            foreign = live.value();
        else
            fail(live.error());
        for (const TableDef* t : Schema::infoBaseTables()) {
            if (t != Schema::infoBaseTables().first())
                advance(1);
            if (!foreign.isEmpty()) {
                fail(ErrorKind::Busy, QStringLiteral("Tabella %1 in uso da %2: non ricostruita.")
                                          .arg(t->name(), StationSessions::describe(foreign)));
                continue;
            }
            line(QStringLiteral("Ricostruzione di %1 ...").arg(t->name()));
            auto purged = db.exec(QStringLiteral("DELETE FROM %1 WHERE deleted = 1").arg(Database::quoted(t->name())));
            if (!purged)
                fail(ErrorKind::Database,
                     QStringLiteral("Tabella %1: eliminazione definitiva non riuscita (%2).").arg(t->name(), purged.error().cause));
            else
                line(QStringLiteral("%1: %2 righe eliminate definitivamente.").arg(t->name()).arg(purged.value()));
            const QString reindex = db.isPostgres() ? QStringLiteral("REINDEX TABLE %1") : QStringLiteral("REINDEX %1");
            if (auto r = utility(db, reindex.arg(Database::quoted(t->name()))); !r)
                fail(ErrorKind::Database,
                     QStringLiteral("Tabella %1: ricostruzione degli indici non riuscita (%2).").arg(t->name(), r.error().cause));
            else
                line(QStringLiteral("%1: indici ricostruiti.").arg(t->name()));
        }
        if (foreign.isEmpty()) {
            if (auto r = utility(db, QStringLiteral("VACUUM")); !r)
                fail(ErrorKind::Database, QStringLiteral("Compattazione non riuscita (%1).").arg(r.error().cause));
            else
                line(QStringLiteral("Base di informazioni compattata."));
        }
        // The copy IBBK.sqlite: consistent by construction, never a plain copy of a live file.
        const QString folder = loc.isPostgres() ? programFolder : loc.folder;
        WorkFolder work(folder);
        const QString temp = work.filePath(QStringLiteral("IBBK.sqlite"));
        const QString target = QDir(folder).filePath(QStringLiteral("IBBK.sqlite"));
        Result<void> made;
        if (!db.isPostgres()) {
            auto r = db.exec(QStringLiteral("VACUUM INTO ?"), {temp});
            if (!r)
                made = r.error();
        } else {
            const QString conn = uniqueName("ibbk");
            made = SqliteFiles::createStandalone(temp, Schema::infoBaseTables(), conn);
            if (made) {
                for (const TableDef* t : Schema::infoBaseTables()) {
                    if (auto r = SqliteFiles::copyRows(db, *t, conn); !r) {
                        made = r.error();
                        break;
                    }
                }
            }
            QSqlDatabase::database(conn, false).close();
            QSqlDatabase::removeDatabase(conn);
        }
        if (made)
            made = SqliteFiles::replaceWith(temp, target);
        if (!made)
            fail(ErrorKind::Io, QStringLiteral("Copia %1 non riuscita: %2").arg(shown(target), made.message()));
        else
            line(QStringLiteral("Copia della base ricostruita: %1").arg(shown(target)));
    }
};

} // namespace

Report run(const QString& programFolder, const QString& ibpath, const Options& options)
{
    Report report;
    Run run{report, options};
    // The station table, the five tables checked, and unless only verifying the five rebuilt.
    const int tables = int(Schema::infoBaseTables().size());
    run.total = 1 + tables + (options.verifyOnly ? 0 : tables);
    run.advance(0);
    const Location station = Location::station(programFolder);
    if (!options.verifyOnly) {
        // What a killed check or repair left behind.
        WorkFolder::sweep(programFolder, {QStringLiteral("IBBK.sqlite"), QString::fromLatin1(kStationFile)});
        if (auto where = Location::fromIbpath(ibpath, programFolder); where && !where->isPostgres())
            WorkFolder::sweep(where->folder, {QStringLiteral("IBBK.sqlite"), QString::fromLatin1(kInfoBaseFile)});
    }
    if (QFileInfo::exists(station.file))
        run.checkAndRepair(QStringLiteral("MEMORY"), station.file, Schema::stationTables());
    else
        run.line(QStringLiteral("MEMORY: non ancora presente in %1.").arg(shown(programFolder)));
    run.advance(1);

    auto loc = Location::fromIbpath(ibpath, programFolder);
    if (!loc) {
        run.fail(loc.error());
        return report;
    }
    if (!loc->isPostgres()) {
        if (!run.checkAndRepair(QStringLiteral("INFOBASE"), loc->file, Schema::infoBaseTables()))
            return report;
    } else {
        run.line(QStringLiteral("Controllo di %1 ...").arg(loc->display));
        auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, uniqueName("verify"));
        if (!db) {
            run.fail(db.error());
            return report;
        }
        for (const TableDef* t : Schema::infoBaseTables()) {
            if (auto rows = db.value()->selectAll(t->name()); !rows) {
                report.damaged = true;
                run.fail(ErrorKind::Database, QStringLiteral("Tabella %1 illeggibile (%2).").arg(t->name(), rows.error().cause));
            }
        }
        if (!report.damaged)
            run.line(QStringLiteral("INFOBASE: integro."));
    }
    run.advance(tables);
    if (options.verifyOnly)
        return report;
    run.rebuild(programFolder, loc.value());
    run.advance(tables);
    return report;
}

Report runAtStartup(Session& session, const CheckHooks& hooks)
{
    session.closeInfoBase();
    QSqlDatabase station = session.station() ? session.station()->sql() : QSqlDatabase();
    if (station.isValid())
        station.close();
    Options options;
    options.progress = hooks.lines;
    options.tables = hooks.tables;
    Report report;
    // Only copies of what the work needs cross to the runner's thread, never the session.
    const QString programFolder = session.programFolder();
    const QString ibpath = session.gs_infopath;
    const auto work = [&] { report = run(programFolder, ibpath, options); };
    if (hooks.runner)
        hooks.runner(work);
    else
        work();
    if (station.isValid() && station.open()) {
        QSqlQuery(station).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A station file rebuilt from nothing readable still needs its one record.
        if (auto n = session.station()->count(Schema::memory().name()); n && n.value() == 0)
            (void)session.station()->insert(Record(&Schema::memory()));
    }
    for (const Problem& p : std::as_const(report.errors))
        SetErrorMonitor(session, p.number, p.message);
    return report;
}

} // namespace InfoBaseCheck

void SetErrorMonitor(Session& session, int number, const QString& message)
{
    session.em_number = number;
    session.em_msg = message;
}

void SetInfoBase(Session& session, const QString& xi_dbcpath)
{
    InfoBaseCheck::Report report;
    InfoBaseCheck::Options options;
    InfoBaseCheck::Run run{report, options};
    auto loc = Location::fromIbpath(xi_dbcpath, session.programFolder());
    if (!loc)
        run.fail(loc.error());
    else
        run.rebuild(session.programFolder(), loc.value());
    for (const InfoBaseCheck::Problem& p : std::as_const(report.errors))
        SetErrorMonitor(session, p.number, p.message);
}
