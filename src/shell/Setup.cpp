/*
 * Creates an information base, gives it an administrator and points the station record at it. The
 * public calls share three helpers: administratorRecord builds the user without writing it,
 * stationPath shapes the typed path, and pointStation stores that path in the station's own
 * database. initInfoBase and addAdministrator commit the base first and change the station last,
 * so a failed write leaves the station pointing where it did. createDemo runs initInfoBase, then
 * reopens the same base to add options, workers, holidays and a month card. useInfoBase changes
 * nothing but the station record, and only once the base has opened.
 */
#include "shell/Setup.h"

#include "access/Authentication.h"
#include "access/LoginThrottle.h"
#include "access/PasswordHash.h"
#include "access/Passwords.h"
#include "access/Rights.h"
#include "access/UserAccounts.h"
#include "archives/HolidayArchive.h"
#include "archives/HolidayYears.h"
#include "common/Clock.h"
#include "common/Log.h"
#include "common/Vocabulary.h"
#include "infobase/BaseIdentity.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/SchemaNames.h"
#include "roster/Workcard.h"
#include "shell/StationRules.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

namespace {

// The values are set on the first MEMORY record and saved by the single commit at the end, whose
// result is the result of the call. User and profile become the administrator, the one account
// that initInfoBase puts in a new base.
Result<void> pointStation(const QString& programFolder, const QString& ibpath)
{
    auto station = Database::openStation(programFolder);
    if (!station)
        return station.error();
    Cursor memory(*station.value(), Table::MEMORY);
    if (auto r = memory.open(); !r)
        return r;
    memory.first();
    memory.setValue(Field::ibpath, ibpath);
    // A station that already has a gsanno keeps it; only a 0 is replaced by the current year.
    if (memory.record().integer(Field::gsanno) == 0)
        memory.setValue(Field::gsanno, Clock::today().year());
    memory.setValue(Field::uname, UserAccounts::kAdministrator);
    memory.setValue(Field::uprofile, UserAccounts::kAdministrator);
    memory.setValue(Field::manager, QStringLiteral("UCM_WORKCARD"));
    return memory.commit();
}

// Gives the form of the path that the station record keeps. An empty path stays empty, which
// InitOptions takes as the program folder, and a PostgreSQL URI is only trimmed. A folder is made
// absolute, so that it means the same place whatever the working folder is at the next start.
QString stationPath(const QString& typed)
{
    QString ibpath = typed.trimmed();
    if (!ibpath.isEmpty() && !Location::isPostgresUri(ibpath)) {
        ibpath = QDir::toNativeSeparators(QDir(Location::folderPath(ibpath)).absolutePath());
        // absolutePath ends in a separator only for a root such as /, which must not get a second
        // one; /srv/base becomes /srv/base/.
        if (!ibpath.endsWith(QDir::separator()))
            ibpath += QDir::separator();
    }
    return ibpath;
}

// Builds the administrator in memory only. initInfoBase inserts the record whole; addAdministrator
// either inserts it or copies just the password and validity fields from it into the existing
// user. One reading of the clock serves both the password stamp and the first day of validity, so
// the two cannot fall on different days around midnight.
Result<Record> administratorRecord(const QString& password)
{
    const QDateTime now = Clock::now();
    Record admin(&Schema::users());
    // The password, its day and its time are written together, as for every other user.
    const Passwords::Stamp stamp = Passwords::make(password, now);
    // An empty upass is how a failed hash shows itself here. Stopping now keeps a user without a
    // password from being written.
    if (stamp.upass.isEmpty())
        return makeError(ErrorKind::Database, QStringLiteral("Impossibile cifrare la password."));
    admin.setValue(Field::uname, UserAccounts::kAdministrator);
    admin.setValue(Field::luname, UserAccounts::kAdministrator);
    admin.setValue(Field::upass, stamp.upass);
    admin.setValue(Field::udata, stamp.udata);
    admin.setValue(Field::utime, stamp.utime);
    admin.setValue(Field::urights, Rights::stored(QStringLiteral("111111")));
    admin.setValue(Field::uprofile, UserAccounts::kAdministrator);
    admin.setValue(Field::sigla, QStringLiteral("ADM"));
    admin.setValue(Field::vdal, now.date());
    admin.setValue(Field::val, QDate(2099, 12, 31));
    return admin;
}

} // namespace

namespace Setup {

QString randomPassword(int length)
{
    // No look-alike characters: the password is read off a screen once.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size())));
    return out;
}

// Checks the password and the path before the base is created, so that a refusal for either leaves
// nothing on disk. The administrator and the options record then go in under one transaction, and
// the station is pointed at the base only after the commit.
Result<void> initInfoBase(const QString& programFolder, const InitOptions& options)
{
    // Tested on the normalised and trimmed form, so a password of spaces alone counts as empty
    // too.
    if (PasswordHash::normalise(options.adminPassword).trimmed().isEmpty())
        return makeError(ErrorKind::Invalid, QStringLiteral("La password dell'amministratore non può essere vuota."));
    auto loc = Location::fromIbpath(options.ibpath, programFolder);
    if (!loc)
        return loc.error();
    auto created = Database::openInfoBase(loc.value(), Database::Open::Create);
    if (!created)
        return created.error();
    Database& db = *created.value();

    auto admin = administratorRecord(options.adminPassword);
    if (!admin)
        return admin.error();

    // The trailing underscore sets this gmemory record apart from the options parameter it is
    // filled from. It is the record that createDemo later finds with first() and completes.
    Record options_(&Schema::gmemory());
    options_.setValue(Field::orga, options.orga.trimmed());
    options_.setValue(Field::orga01, options.orga01.trimmed());
    options_.setValue(Field::baseid, BaseIdentity::make());

    if (auto r = db.beginWrite(); !r)
        return r;
    // Both records or neither: an error on the second insert also takes back the first, so the
    // base is not left with an administrator but no options.
    for (const Record* rec : { &admin.value(), &options_ }) {
        if (auto id = db.insertRow(*rec); !id) {
            db.rollbackWrite();
            return id.error();
        }
    }
    if (auto r = db.commitWrite(); !r)
        return r;

    return pointStation(programFolder, stationPath(options.ibpath));
}

// Opens the base without Create, so asking the question does not make one. It only counts
// undeleted rows with the administrator's code; whether he could log in, by password and validity,
// is judged in addAdministrator.
Result<bool> hasAdministrator(const QString& programFolder, const QString& ibpath)
{
    auto loc = Location::fromIbpath(ibpath, programFolder);
    if (!loc)
        return loc.error();
    auto db = Database::openInfoBase(loc.value());
    if (!db)
        return db.error();
    // The two-argument arg fills %1 and %2, the next one fills %3, and the user's code is bound to
    // the question mark instead of being put in the text.
    auto n = db.value()->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %3 = 0 AND %2 = ?")
                                    .arg(Table::USERS, Field::uname)
                                    .arg(Field::deleted),
        { UserAccounts::kAdministrator });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

// Ends in one of three ways: no such user, so the whole record is inserted; a user who cannot log
// in, so five of his fields are replaced; or a user who can, so the call is refused. The returned
// lines describe the change for display. From beginWrite on, each return before the commit must
// roll back first.
Result<QStringList> addAdministrator(const QString& programFolder, const InitOptions& options)
{
    if (PasswordHash::normalise(options.adminPassword).trimmed().isEmpty())
        return makeError(ErrorKind::Invalid, QStringLiteral("La password dell'amministratore non può essere vuota."));
    auto loc = Location::fromIbpath(options.ibpath, programFolder);
    if (!loc)
        return loc.error();
    auto opened = Database::openInfoBase(loc.value());
    if (!opened)
        return opened.error();
    Database& db = *opened.value();
    // Built before the transaction begins, so a failed hash has nothing to roll back.
    auto admin = administratorRecord(options.adminPassword);
    if (!admin)
        return admin.error();
    // The test and the write share one transaction, so two stations cannot both do it.
    if (auto r = db.beginWrite({ Table::USERS }); !r)
        return r.error();
    auto rows = db.selectAll(Table::USERS);
    if (!rows) {
        db.rollbackWrite();
        return rows.error();
    }
    QStringList done;
    // The record the login would try: the first of that code in table order.
    const int found = Authentication::findUser(rows.value(), UserAccounts::kAdministrator);
    if (found < 0) {
        if (auto id = db.insertRow(admin.value()); !id) {
            db.rollbackWrite();
            return id.error();
        }
        done << QStringLiteral("Utente %1 creato.").arg(UserAccounts::kAdministrator);
    } else {
        const Record& current = rows.value().at(found);
        const QDateTime now = Clock::now();
        const auto day = [](const QDate& d) {
            return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("(vuoto)");
        };
        // Gathers the reasons why the login would fail today. Both can apply at once; they decide
        // whether a reset is allowed and are then quoted in the returned text and in the log.
        QStringList why;
        if (!Authentication::isValidOn(current, now.date()))
            why << QStringLiteral("periodo di validità dal %1 al %2, che non comprende oggi")
                       .arg(day(current.date(Field::vdal)), day(current.date(Field::val)));
        if (!Passwords::hasPassword(current))
            why << QStringLiteral("nessuna Chiave di Accesso");
        // A hold after wrong guesses is no reason: it ends by itself, and a reset would hand the
        // account to whoever guessed.
        if (why.isEmpty()) {
            db.rollbackWrite();
            return makeError(ErrorKind::Refused,
                QStringLiteral("L'utente AMMINISTRATORE esiste già e può accedere: nulla è stato cambiato."));
        }
        // Starts from the stored record and names only the five changed fields to updateRow, so
        // rights, profile and the rest stay as they are. Password and validity are replaced
        // together even when only one was at fault: a user whose validity ended last year also
        // gets the new password.
        Record values = current;
        QVector<int> fields;
        for (const char* f : { "upass", "udata", "utime", "vdal", "val" }) {
            const int i = Schema::users().fieldIndex(QString::fromLatin1(f));
            values.setValue(i, admin.value().value(i));
            fields << i;
        }
        // The id and the row version read above go with the update. A call that succeeds but does
        // not change exactly one row is reported as a conflict, so a record changed in between is
        // not overwritten unnoticed.
        auto n = db.updateRow(Schema::users(), current.id(), current.rowVersion(), fields, values);
        if (!n || n.value() != 1) {
            db.rollbackWrite();
            return n ? makeError(
                       ErrorKind::Conflict, QStringLiteral("Registrazione modifiche momentaneamente non possibile."))
                     : n.error();
        }
        // Runs on the same db before the commit, so an error here also undoes the new password and
        // validity.
        if (auto r = LoginThrottle::clear(db, UserAccounts::kAdministrator); !r) {
            db.rollbackWrite();
            return r.error();
        }
        done << QStringLiteral("Utente %1 ripristinato (%2):")
                    .arg(UserAccounts::kAdministrator, why.join(QStringLiteral("; ")))
             << QStringLiteral("  Chiave di Accesso: quella nuova")
             << QStringLiteral("  validità: dal %1 al %2")
                    .arg(day(admin.value().date(Field::vdal)), day(admin.value().date(Field::val)))
             << QStringLiteral("Nota: chiunque possa scrivere nella cartella della base di informazioni (o abbia il "
                               "ruolo del database) può eseguire questo ripristino; l'operazione è registrata nel "
                               "log.");
        // USER is the login name on Unix systems and USERNAME on Windows; the second is the
        // fallback for the first. The password itself is not logged.
        qCWarning(lcAccess).noquote() << QStringLiteral(
            "Utente %1 ripristinato con init --admin-only da %2 sulla stazione %3 (%4)")
                                             .arg(UserAccounts::kAdministrator,
                                                 qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")),
                                                 QSysInfo::machineHostName(),
                                                 why.join(QStringLiteral("; ")));
    }
    if (auto r = db.commitWrite(); !r)
        return r.error();
    if (auto r = pointStation(programFolder, stationPath(options.ibpath)); !r)
        return r.error();
    return done;
}

// Returns the password in use, typed or drawn, because the base keeps only its hashed form and the
// caller has no other way to show a random one. The steps after initInfoBase are separate commits:
// an error in one returns at once and leaves the earlier ones in the base.
Result<QString> createDemo(const QString& programFolder, const QString& ibpath, const QString& adminPassword)
{
    InitOptions o;
    o.ibpath = ibpath;
    o.adminPassword = adminPassword.isEmpty() ? randomPassword() : adminPassword;
    o.orga = QStringLiteral("Clinica San Marco");
    o.orga01 = QStringLiteral("Poliambulatorio Santa Chiara");
    if (auto r = initInfoBase(programFolder, o); !r)
        return r.error();

    // initInfoBase keeps its Database to itself, so the base is opened again. The location is not
    // tested because the same arguments have just passed there.
    auto loc = Location::fromIbpath(ibpath, programFolder);
    auto opened = Database::openInfoBase(loc.value());
    if (!opened)
        return opened.error();
    Database& db = *opened.value();

    Cursor g(db, Table::gmemory);
    if (auto r = g.open(); !r)
        return r.error();
    g.first();
    for (const QString& f : { Field::n_matg, Field::n_mats, Field::n_pomg, Field::n_poms, Field::n_notg })
        g.setValue(f, f == Field::n_notg ? 1.5 : 1.0);
    for (const QString& f : { Field::h_matg, Field::h_mats, Field::h_pomg, Field::h_poms, Field::h_notg })
        g.setValue(f, f == Field::h_notg ? 2.5 : 1.8);
    if (auto r = g.commit(); !r)
        return r.error();

    const QStringList& s = Support().service;
    // service rows: 1 blank, 2 MatG, 3 MatS, 4 PomG, 5 PomS, 6 NotG, 7 MatG+PomS, 8 MatG+PomG, 9 MatS+PomS, 10
    // MatS+PomG
    struct Worker
    {
        const char* surname;
        const char* name;
        const char* sex;
        const char* town;
        const char* mobile;
        // Numbers count from 1 as in the list above, and 0 also means blank.
        int a[7]; // organisation A, Monday..Sunday, service rows
        int b[7]; // organisation B
        int excluded;
    };
    // Conti has no service at all and is the only one excluded. Gallo is the only one with a
    // service in both organisations on the same day: on Friday he has row 4 in A and row 6 in B.
    const Worker workers[] = {
        { "Rossi", "Mario", "M", "VERONA", "347 112 0001", { 2, 2, 0, 2, 2, 0, 0 }, { 0, 0, 5, 0, 0, 0, 0 }, 0 },
        { "Bianchi", "Laura", "F", "VERONA", "347 112 0002", { 4, 4, 4, 0, 0, 0, 0 }, { 0, 0, 0, 3, 3, 0, 0 }, 0 },
        { "Verdi",
            "Giuseppe",
            "M",
            "SAN BONIFACIO",
            "347 112 0003",
            { 6, 0, 6, 0, 6, 0, 0 },
            { 0, 0, 0, 0, 0, 6, 0 },
            0 },
        { "Esposito",
            "Anna Maria",
            "F",
            "LEGNAGO",
            "347 112 0004",
            { 3, 3, 3, 3, 3, 0, 0 },
            { 0, 0, 0, 0, 0, 0, 0 },
            0 },
        { "Romano", "Luca", "M", "VERONA", "347 112 0005", { 0, 5, 5, 5, 5, 0, 0 }, { 3, 0, 0, 0, 0, 0, 0 }, 0 },
        { "Colombo",
            "Francesca",
            "F",
            "BUSSOLENGO",
            "347 112 0006",
            { 0, 0, 0, 0, 0, 2, 2 },
            { 2, 2, 2, 2, 2, 0, 0 },
            0 },
        { "Ricci", "Paolo", "M", "VILLAFRANCA", "347 112 0007", { 0, 6, 0, 6, 0, 0, 6 }, { 6, 0, 0, 0, 0, 0, 0 }, 0 },
        { "Marino", "Chiara", "F", "VERONA", "347 112 0008", { 0, 0, 0, 0, 0, 6, 0 }, { 4, 4, 4, 4, 4, 0, 0 }, 0 },
        { "Greco", "Davide", "M", "PESCHIERA", "347 112 0009", { 0, 0, 2, 0, 0, 4, 4 }, { 5, 5, 0, 5, 5, 0, 0 }, 0 },
        { "Bruno", "Elena", "F", "VERONA", "347 112 0010", { 7, 0, 0, 0, 0, 0, 0 }, { 0, 6, 0, 6, 0, 0, 6 }, 0 },
        { "Gallo", "Stefano", "M", "LEGNAGO", "347 112 0011", { 5, 0, 0, 0, 4, 0, 0 }, { 0, 0, 6, 0, 6, 0, 0 }, 0 },
        { "Conti", "Giulia", "F", "VERONA", "347 112 0012", { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0 }, 1 },
    };
    Cursor e(db, Table::employee);
    if (auto r = e.open(QStringLiteral("v1")); !r)
        return r.error();
    for (const Worker& w : workers) {
        e.append();
        e.setValue(Field::tcognome, QString::fromUtf8(w.surname).toUpper());
        e.setValue(Field::tnome, QString::fromUtf8(w.name).toUpper());
        e.setValue(Field::sesso, QString::fromLatin1(w.sex));
        e.setValue(Field::comune, QString::fromUtf8(w.town));
        e.setValue(Field::prov, QStringLiteral("VR"));
        e.setValue(Field::paese, QStringLiteral("ITALIA"));
        e.setValue(Field::tel_mobile, QString::fromLatin1(w.mobile));
        e.setValue(Field::escludi, w.excluded);
        // Turns the row numbers into list positions and the day into a field name. For Rossi on
        // Monday, d is 0: A holds 2, so wd01 gets s.at(1), and B holds 0, so wd101 gets s.at(0),
        // the blank. Sunday ends at wd07 and wd107. The highest row used is 7, so the list needs
        // at least seven entries.
        for (int d = 0; d < 7; ++d) {
            e.setValue(QStringLiteral("wd0%1").arg(d + 1), s.at(w.a[d] == 0 ? 0 : w.a[d] - 1));
            e.setValue(QStringLiteral("wd10%1").arg(d + 1), s.at(w.b[d] == 0 ? 0 : w.b[d] - 1));
        }
        if (auto r = e.commit(QStringLiteral("codice")); !r)
            return r.error();
    }

    // The national holidays of this year and the next, and the patron saint of the demo's town,
    // which comes back every year: written the way the first card of a year writes them.
    const int year = Clock::today().year();
    Cursor h(db, Table::lmh);
    if (auto r = h.open(QStringLiteral("hdate")); !r)
        return r.error();
    const QDate patron(year, 5, 21);
    if (auto r = HolidayArchive(h).add(patron, QStringLiteral("SAN ZENO PATRONO")); !r)
        return r.error();
    if (auto r = HolidayYears::setEveryYear(db, patron, true); !r)
        return r.error();
    for (int y : { year, year + 1 }) {
        if (auto r = HolidayYears::fillYear(db, y); !r)
            return r.error();
    }
    // The current month's card, filled from the workers' patterns, so the roster opens on real work.
    if (auto r
        = Workcard::createGenerated(db, Clock::today().year(), Clock::today().month(), UserAccounts::kAdministrator);
        !r)
        return r.error();
    return o.adminPassword;
}

// Unlike initInfoBase, an empty path is refused here instead of standing for the program folder.
// The base must open before the station record is touched, so a wrong address leaves the station
// on its old base. User, profile and gsanno are left alone, which is why pointStation is not used.
Result<QString> useInfoBase(const QString& programFolder, const QString& ibpath)
{
    if (ibpath.trimmed().isEmpty())
        return makeError(
            ErrorKind::Invalid, QStringLiteral("Indicare la cartella o l'indirizzo della base di informazioni."));
    auto loc = Location::fromIbpath(ibpath, programFolder);
    if (!loc)
        return loc.error();
    if (auto db = Database::openInfoBase(loc.value()); !db)
        return db.error();
    auto station = Database::openStation(programFolder);
    if (!station)
        return station.error();
    Cursor memory(*station.value(), Table::MEMORY);
    if (auto r = memory.open(); !r)
        return r.error();
    memory.first();
    const QString kept = stationPath(ibpath);
    memory.setValue(Field::ibpath, kept);
    const QString backup = memory.trimmed(Field::ibbackup);
    // The backup folder is checked against the new path, not the old one, and written only when
    // separateBackup gives a different folder.
    if (const QString separate = StationRules::separateBackup(kept, backup, programFolder); separate != backup)
        memory.setValue(Field::ibbackup, separate);
    if (auto r = memory.commit(); !r)
        return r.error();
    // The display form is returned, not the typed text, since a PostgreSQL URI can carry a
    // password.
    return loc->display;
}

} // namespace Setup
