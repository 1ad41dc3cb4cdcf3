#include "cli/ShellCommands.h"

#include "access/Authentication.h"
#include "access/UserAccounts.h"
#include "cli/CliSession.h"
#include "common/Clock.h"
#include "common/OutputTarget.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "infobase/SchemaNames.h"
#include "shell/InfoBaseCheck.h"
#include "shell/Mirroring.h"
#include "shell/ProgramFolder.h"
#include "shell/Restore.h"
#include "shell/Session.h"
#include "shell/Setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include <functional>

namespace {

// The users of a PostgreSQL base (a SQLite one is read by usersForRepair, as far as it can be).
Result<QVector<Record>> readableUsers(const Location& loc)
{
    auto db = Database::openInfoBase(loc, Database::Open::Existing);
    if (!db)
        return db.error();
    return db.value()->selectAll(Table::USERS);
}

// Where the failed attempts are counted when the base itself cannot take them (a damaged file is left
// exactly as it was found, and a copy is never written to): a small file of their own in `folder`,
// keyed by the code like the base's table, so that a damaged base or a copy gives no free guesses.
const char* const kCountFile = "ACCESSI.sqlite";

// A new count file is made aside and moved into place whole: a login killed while making it leaves
// no file that would refuse every later login.
Result<void> makeCountFile(const Location& loc)
{
    Location aside = loc;
    aside.file = loc.file + QStringLiteral(".nuovo-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(aside.file);
    QFile::remove(aside.file + QStringLiteral("-journal"));
    if (auto made = Database::open(aside, {}, Database::Open::Create, QStringLiteral("count-new")); !made)
        return made.error();
    if (!QFile::rename(aside.file, loc.file)) {
        QFile::remove(aside.file);
        if (!QFileInfo::exists(loc.file)) // another login made it meanwhile: that one counts
            return makeError(ErrorKind::Io, QStringLiteral("Impossibile creare %1").arg(loc.display));
    }
    return {};
}

Result<std::unique_ptr<Database>> openCountFile(const QString& folder)
{
    Location loc;
    loc.folder = Location::folderPath(folder);
    loc.file = QDir(loc.folder).filePath(QLatin1String(kCountFile));
    loc.display = QDir::toNativeSeparators(loc.file);
    // An empty one holds no count yet (a login was killed as it made it): it is made anew.
    if (QFileInfo(loc.file).exists() && QFileInfo(loc.file).size() == 0
        && !QFileInfo::exists(loc.file + QStringLiteral("-journal")))
        QFile::remove(loc.file);
    Result<void> made;
    if (!QFileInfo::exists(loc.file))
        made = makeCountFile(loc);
    auto db = made ? Database::open(loc, {}, Database::Open::Existing, QStringLiteral("count")) : made.error();
    if (!db)
        return makeError(ErrorKind::Refused,
            QStringLiteral("I tentativi di accesso non possono essere contati in %1: accesso non consentito.")
                .arg(loc.display),
            db.error().message + QLatin1Char(' ') + db.error().cause);
    return db;
}

// `counted` names the base whose failed attempts the login counts; `countIn` the folders (first that
// can take them) where they are counted otherwise, for users read from a copy.
Result<void> authenticateAdministrator(CliContext& ctx,
    const std::function<Result<QVector<Record>>()>& readUsers,
    const QString& counted = {},
    const QStringList& countIn = {})
{
    const QString code = ctx.take(QStringLiteral("--user"));
    const QString passwordFile = ctx.take(QStringLiteral("--password-file"));
    auto typed = CliInput::loginPassword(passwordFile, ctx.err);
    if (!typed)
        return typed.error();
    const QString password = typed.value();
    auto users = readUsers();
    if (!users)
        return users.error();
    // The failed attempts are counted in the base; a damaged file is left exactly as it was found
    // (its copy kept aside must show the damage), so the login over its salvaged rows counts nothing.
    std::unique_ptr<Database> db;
    if (auto loc = Location::fromIbpath(counted, ctx.programFolder);
        !counted.isEmpty() && loc && (loc->isPostgres() || InfoBaseCheck::checkFile(loc->file).consistent)) {
        if (auto opened = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("login"));
            opened)
            db = std::move(opened.value());
    }
    Error notCounted = makeError(
        ErrorKind::Refused, QStringLiteral("Accesso non consentito: i tentativi non possono essere contati."));
    for (const QString& folder : countIn) {
        if (db)
            break;
        if (auto opened = openCountFile(folder); opened)
            db = std::move(opened.value());
        else
            notCounted = opened.error();
    }
    if (!db)
        return notCounted; // never a check that nothing counts
    const LoginDecision d = Authentication::loginExternal(*db, users.value(), code, password, Clock::now());
    if (d.outcome != LoginDecision::Outcome::Accepted)
        return makeError(ErrorKind::Refused, d.message);
    if (d.mustRenew)
        return makeError(ErrorKind::Refused, Authentication::kRenewByAdministrator);
    Session probe(ctx.programFolder);
    probe.gs_username = d.user.trimmed(Field::uname).toUpper();
    return requireAdministrator(probe);
}

// Turns raw storage rows into records. Columns 0, 1 and 2 hold the id, the row version and a
// marker, so field i sits in column i + 3: field 0 comes from column 3, field 4 from column 7.
// Rows must follow the field order of `def`, since nothing here matches names.
QVector<Record> toRecords(const TableDef& def, const QVector<QVariantList>& rows)
{
    QVector<Record> out;
    for (const QVariantList& row : rows) {
        // A non-zero marker drops the row. A missing column reads as an invalid QVariant, which
        // converts to 0, so a row cut short before the marker is kept.
        if (row.value(2).toInt() != 0)
            continue;
        Record r(&def);
        r.setId(row.value(0).toLongLong());
        r.setRowVersion(row.value(1).toLongLong());
        for (int i = 0; i < def.fields().size(); ++i)
            r.setValue(i, Database::fromStorage(def.field(i).type, row.value(i + 3)));
        out.push_back(r);
    }
    return out;
}

bool hasAdministrator(const QVector<Record>& users)
{
    for (const Record& r : users) {
        if (r.trimmed(Field::uname).toUpper() == UserAccounts::kAdministrator)
            return true;
    }
    return false;
}

// The station's settings as far as MEMORY.sqlite can be read, without creating it; empty when absent.
// `readable` is false when the file is there but no record of it could be read.
Record stationRecord(const QString& programFolder, bool* readable = nullptr)
{
    const Location station = Location::station(programFolder);
    const auto rows = toRecords(
        Schema::memory(), InfoBaseCheck::recoveredRows(station.file, Schema::stationTables(), Schema::memory()));
    if (readable)
        *readable = !rows.isEmpty() || !QFileInfo::exists(station.file);
    return rows.isEmpty() ? Record(&Schema::memory()) : rows.first();
}

// After the repair of a station file that had lost where the base lies: the record says it again,
// so that the station works at once instead of asking for another check.
Result<void> restoreStationPath(const QString& programFolder, const QString& ibpath)
{
    auto station = Database::openStation(programFolder, QStringLiteral("check-station"));
    if (!station)
        return station.error();
    auto rows = station.value()->selectAll(Table::MEMORY);
    if (!rows)
        return rows.error();
    if (rows.value().isEmpty())
        return makeError(ErrorKind::Database, QStringLiteral("MEMORY.sqlite senza registrazione."));
    const Record& r = rows.value().first();
    if (!r.trimmed(Field::ibpath).isEmpty())
        return {};
    auto n = station.value()->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %4 = %4 + 1 WHERE %3 = ?")
                                       .arg(Database::quoted(Table::MEMORY), Field::ibpath, Field::id)
                                       .arg(Field::rowversion),
        { ibpath, r.id() });
    if (!n)
        return n.error();
    return {};
}

// The end-of-work copies of USERS, newest first: the one beside the generations, then each generation.
QStringList backupsOfUsers(const QString& backupFolder)
{
    const QString name = QStringLiteral("USERS.sqlite");
    // Paths are built without looking at the disk: two generations give three paths, whether or
    // not the files exist. usersForRepair skips the missing ones and tries the rest in this order.
    QStringList out { QDir(backupFolder).filePath(name) };
    for (const QString& generation : Mirroring::generations(backupFolder))
        out << QDir(generation).filePath(name);
    return out;
}

// Where the administrator's record is read from: the base itself as far as it can be read, else
// the copy left by the last rebuild (IBBK.sqlite), else the newest end-of-work copy that holds him.
struct UserSource
{
    QVector<Record> users;
    QString where; // empty: the base itself
};

// Accepts a source when the administrator's row is in it, not merely when some rows are readable.
// If the base yields 5 users but not him, those 5 are dropped and the copies are tried. If no copy
// has him either, the result has no users, and authenticateForRepair takes that as nobody to
// recognise.
UserSource usersForRepair(const Location& loc, const QString& backupFolder)
{
    const TableDef& def = Schema::users();
    UserSource s;
    s.users = toRecords(def, InfoBaseCheck::recoveredRows(loc.file, Schema::infoBaseTables(), def));
    if (hasAdministrator(s.users))
        return s;
    const QStringList copies
        = QStringList { QDir(loc.folder).filePath(QStringLiteral("IBBK.sqlite")) } + backupsOfUsers(backupFolder);
    for (const QString& copy : copies) {
        if (!QFileInfo::exists(copy))
            continue;
        const auto users = toRecords(def, InfoBaseCheck::readableRows(copy, def));
        if (hasAdministrator(users))
            return { users, copy };
    }
    return {};
}

Result<void> authenticateForRepair(CliContext& ctx,
    const QString& ibpath,
    const Location& loc,
    const QString& backupFolder,
    const QString& code,
    const QString& passwordFile,
    bool force,
    QString* usersCopy)
{
    if (loc.isPostgres())
        return authenticateAdministrator(ctx, [&] { return readableUsers(loc); }, ibpath, {});
    const UserSource source = usersForRepair(loc, backupFolder);
    *usersCopy = source.where;
    if (source.users.isEmpty()) {
        // No record of the administrator can be read anywhere: the rights on the folder are the gate.
        if (!force)
            return makeError(ErrorKind::Refused,
                QStringLiteral("Il registro degli utenti (USERS) è illeggibile, e non lo contengono né "
                               "IBBK.sqlite né una copia di fine lavoro: l'amministratore non può essere "
                               "riconosciuto. Eseguire brivo-cli check --force: la riparazione è allora "
                               "consentita a chi può scrivere nella cartella della base."));
        if (!QFileInfo(loc.folder).isWritable() || !QFileInfo(loc.file).isWritable())
            return makeError(ErrorKind::Refused,
                QStringLiteral("Non si ha il diritto di scrivere in %1: riparazione non "
                               "eseguita.")
                    .arg(QDir::toNativeSeparators(loc.folder)));
        ctx.out << QStringLiteral("USERS illeggibile: riparazione senza riconoscimento dell'utente (--force).")
                << Qt::endl;
        return {};
    }
    if (code.trimmed().isEmpty())
        return makeError(ErrorKind::Invalid,
            QStringLiteral("Indicare l'utente con --user CODICE (la riparazione è "
                           "riservata all'utente AMMINISTRATORE)."));
    auto typed = CliInput::loginPassword(passwordFile, ctx.err);
    if (!typed)
        return typed.error();
    // Failed attempts are counted in the base when it is sound; a damaged file is left exactly as it
    // was found (its copy kept aside must show the damage), and a copy is never written to.
    std::unique_ptr<Database> db;
    if (source.where.isEmpty() && InfoBaseCheck::checkFile(loc.file).consistent) {
        if (auto opened = Database::openInfoBase(loc, Database::Open::Existing, QStringLiteral("login")); opened)
            db = std::move(opened.value());
    }
    if (!db) {
        // The damaged base, or the copy the users were read from: the count goes beside the base.
        auto opened = openCountFile(loc.folder);
        if (!opened)
            return opened.error();
        db = std::move(opened.value());
    }
    const LoginDecision d = Authentication::loginExternal(*db, source.users, code, typed.value(), Clock::now());
    db.reset();
    if (d.outcome != LoginDecision::Outcome::Accepted)
        return makeError(ErrorKind::Refused, d.message);
    if (d.mustRenew)
        return makeError(ErrorKind::Refused, Authentication::kRenewByAdministrator);
    Session probe(ctx.programFolder);
    probe.gs_username = d.user.trimmed(Field::uname).toUpper();
    if (auto r = requireAdministrator(probe); !r)
        return r;
    if (!source.where.isEmpty())
        ctx.out << QStringLiteral("USERS illeggibile: amministratore riconosciuto con la copia %1.")
                       .arg(QDir::toNativeSeparators(source.where))
                << Qt::endl;
    return {};
}

} // namespace

int cmdCheck(CliContext& ctx)
{
    const bool verifyOnly = ctx.takeFlag(QStringLiteral("--verify-only"));
    const bool verbose = ctx.takeFlag(QStringLiteral("--verbose"));
    const bool force = ctx.takeFlag(QStringLiteral("--force"));
    const QString code = ctx.take(QStringLiteral("--user"));
    const QString passwordFile = ctx.take(QStringLiteral("--password-file"));
    // Only --force, for a base whose users cannot be read anywhere, repairs without a login.
    if (!verifyOnly && !force && code.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Indicare l'utente con --user CODICE (la riparazione è riservata "
                                        "all'utente AMMINISTRATORE)."));

    const QString given = ctx.take(QStringLiteral("--infobase")).trimmed();
    // The station's settings are read, never made: a check creates nothing.
    bool readable = true;
    const Record station = stationRecord(ctx.programFolder, &readable);
    Session settings(ctx.programFolder);
    const QString typedPath = station.trimmed(Field::ibpath);
    QString ibpath = !given.isEmpty() ? given : typedPath.isEmpty() ? settings.gs_lrp : typedPath;
    // A station file so damaged that it no longer says where the base lies: the base beside it, or
    // the one named on the command line.
    const bool pathLost = !readable && given.isEmpty();
    if (pathLost && !QFileInfo::exists(QDir(ctx.programFolder).filePath(QLatin1String(kInfoBaseFile))))
        return ctx.fail(QStringLiteral("MEMORY.sqlite è danneggiato e non dice più dove si trova la base di "
                                       "informazioni: indicarla con brivo-cli check --infobase CARTELLA|URI."));
    auto loc = Location::fromIbpath(ibpath, ctx.programFolder);
    if (!loc)
        return ctx.fail(loc.error());
    if (!loc->isPostgres() && !QFileInfo::exists(loc->file))
        return ctx.fail(QStringLiteral("Nessuna base di informazioni nella cartella %1: nulla da controllare.")
                            .arg(QDir::toNativeSeparators(loc->folder)));
    QString usersCopy; // the copy that recognised the administrator, when USERS could not
    if (!verifyOnly) {
        const QString backup = station.trimmed(Field::ibbackup);
        const QString backupFolder
            = backup.isEmpty() ? ProgramFolder::defaultBackupFolder(ctx.programFolder) : Location::folderPath(backup);
        if (auto r
            = authenticateForRepair(ctx, ibpath, loc.value(), backupFolder, code, passwordFile, force, &usersCopy);
            !r)
            return ctx.fail(r.error());
    }

    InfoBaseCheck::Options options;
    options.usersCopy = usersCopy;
    options.verifyOnly = verifyOnly;
    options.progress = [&](const QString& line) { ctx.out << line << Qt::endl; };
    const InfoBaseCheck::Report report = InfoBaseCheck::run(ctx.programFolder, ibpath, options);
    if (!verifyOnly && !readable && !given.isEmpty()) {
        if (auto r = restoreStationPath(ctx.programFolder, given); !r)
            ctx.err
                << QStringLiteral("La posizione della base non è stata scritta in MEMORY.sqlite: %1").arg(r.message())
                << Qt::endl;
        else
            ctx.out << QStringLiteral("MEMORY.sqlite: la base di informazioni è di nuovo in %1.")
                           .arg(QDir::toNativeSeparators(given))
                    << Qt::endl;
    }
    if (verbose && !report.detail.isEmpty()) {
        ctx.out << QStringLiteral("Dettagli di SQLite:") << Qt::endl;
        for (const QString& d : report.detail)
            ctx.out << QStringLiteral("  ") << d << Qt::endl;
    }
    if (verifyOnly) {
        if (report.damaged || !report.ok())
            return ctx.fail(QStringLiteral("La base di informazioni è danneggiata: nulla è stato modificato. "
                                           "Eseguire brivo-cli check (senza --verify-only) per ripararla."));
        ctx.out << (report.interrupted
                ? QStringLiteral("Controllo terminato: base di informazioni integra; una scrittura "
                                 "interrotta sarà annullata alla prossima apertura.")
                : QStringLiteral("Controllo terminato: base di informazioni integra."))
                << Qt::endl;
        return 0;
    }
    if (report.repaired) {
        ctx.out << QStringLiteral("Riepilogo della riparazione:") << Qt::endl;
        for (const QString& l : report.summary())
            ctx.out << l << Qt::endl;
    }
    if (report.lost() > 0)
        return ctx.fail(QStringLiteral("Riparazione con perdita di dati: %1 righe non recuperate. Ripristinarle da una "
                                       "copia di riserva.")
                            .arg(report.lost()));
    if (report.altered() > 0)
        return ctx.fail(QStringLiteral("Riparazione con righe alterate: %1 righe non sono tornate come erano "
                                       "registrate (elencate nel riepilogo). Verificarle o ripristinarle da una copia "
                                       "di riserva.")
                            .arg(report.altered()));
    if (!report.ok())
        return ctx.fail(QStringLiteral("Controllo terminato con %1 errori; l'ultimo: %2")
                            .arg(report.errors.size())
                            .arg(report.errors.last().message));
    if (report.repaired) {
        qint64 recovered = 0;
        bool rowsRead = false;
        for (const auto& r : report.repairs) {
            recovered += r.outcome.recovered();
            rowsRead = rowsRead || !r.indexesOnly;
        }
        ctx.out << (rowsRead
                ? QStringLiteral("Controllo terminato: base di informazioni riparata (%1 righe recuperate, "
                                 "nessuna persa) e ricostruita.")
                      .arg(recovered)
                : QStringLiteral("Controllo terminato: base di informazioni riparata (indici ricostruiti, "
                                 "nessuna riga persa) e ricostruita."))
                << Qt::endl;
    } else {
        ctx.out << QStringLiteral("Controllo terminato: base di informazioni ricostruita.") << Qt::endl;
    }
    return 0;
}

int cmdBackup(CliContext& ctx)
{
    const QString to = ctx.take(QStringLiteral("--to"));
    auto session = openCliSession(ctx);
    if (!session)
        return ctx.fail(session.error());
    Session& s = *session.value();
    const QString destination = to.trimmed().isEmpty() ? Mirroring::destinationFolder(s) : to.trimmed();
    // The copy's files go beside its generations, never into a kept generation or over the base.
    if (const QString why
        = OutputTarget::refusal(QDir(Location::folderPath(destination)).filePath(QStringLiteral("USERS.sqlite")));
        !why.isEmpty())
        return ctx.fail(makeError(ErrorKind::Refused, why));
    ctx.out << QStringLiteral("Duplica su %1 in corso ...").arg(destination) << Qt::endl;
    Mirroring::Report report;
    PH_InfoBaseMirroring(s, Mirroring::sourceFolder(s), destination, {}, &report);
    for (const QString& t : std::as_const(report.copied))
        ctx.out << QStringLiteral("%1: copiata").arg(t) << Qt::endl;
    for (const QString& f : std::as_const(report.failed))
        ctx.err << QStringLiteral("%1: NON copiata").arg(f) << Qt::endl;
    if (!report.generation.isEmpty())
        ctx.out << QStringLiteral("Copia completa in %1").arg(QDir::toNativeSeparators(report.generation)) << Qt::endl;
    if (!report.ok())
        return ctx.fail(QStringLiteral("Copia incompleta: %1 tabelle non copiate (vedere %2).")
                            .arg(report.failed.size())
                            .arg(QDir::toNativeSeparators(Mirroring::logFile(s))));
    ctx.out << QStringLiteral("Copia terminata: %1 tabelle in %2.").arg(report.copied.size()).arg(destination)
            << Qt::endl;
    return 0;
}

int cmdRestore(CliContext& ctx)
{
    const QString from = ctx.take(QStringLiteral("--from")).trimmed();
    const QString target = ctx.take(QStringLiteral("--infobase")).trimmed();
    ctx.out
        << QStringLiteral("Controllo della copia in %1 ...").arg(QDir::toNativeSeparators(Location::folderPath(from)))
        << Qt::endl;
    const Restore::CopyCheck check = Restore::checkCopy(Location::folderPath(from));
    for (const Restore::TableState& t : check.tables) {
        if (t.problem.isEmpty())
            ctx.out << QStringLiteral("%1: integra, %2 righe").arg(t.table).arg(t.rows) << Qt::endl;
        else
            ctx.err << QStringLiteral("%1: %2").arg(t.table, t.problem) << Qt::endl;
    }
    if (!check.ok()) {
        QString hint;
        if (const QStringList kept = Mirroring::generations(from); !kept.isEmpty())
            hint = QStringLiteral(" Copie complete in %1: la più recente è %2.")
                       .arg(QDir::toNativeSeparators(Mirroring::generationsFolder(from)),
                           QDir::toNativeSeparators(kept.first()));
        return ctx.fail(QStringLiteral("La copia non è utilizzabile: nulla è stato ripristinato.") + hint);
    }
    // The copy's own administrator restores it: the new base holds that copy's users.
    // Counted beside the copy, or (a copy on a medium that cannot be written) in the new base's folder.
    if (auto r = authenticateAdministrator(ctx,
            [&] { return Restore::copyUsers(Location::folderPath(from)); },
            {},
            { Location::folderPath(from), Location::folderPath(target) });
        !r)
        return ctx.fail(r.error());
    auto done = Restore::restore(from, target);
    if (!done)
        return ctx.fail(done.error());
    for (const QString& line : std::as_const(done->lines))
        ctx.out << line << Qt::endl;
    ctx.out << QStringLiteral("Base di informazioni ripristinata in %1.").arg(QDir::toNativeSeparators(done->file))
            << Qt::endl
            << QStringLiteral("Per usarla indicare la cartella in \"Stazione di Lavoro\" oppure: brivo-cli station "
                              "--infobase %1")
                   .arg(QDir::toNativeSeparators(Location::folderPath(target)))
            << Qt::endl;
    return 0;
}
