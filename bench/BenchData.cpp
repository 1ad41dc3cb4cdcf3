/*
 * Builds the folders and databases that the benchmarks run on, and clears away the ones made for a
 * single process. Filling goes in a fixed order: an empty information base is set up and opened,
 * then given workers, holidays and last the cards, and the first error stops it. A benchmark asks
 * for a folder by the name of an environment variable; when that is unset, the folder is built on
 * first request and its path kept in one process-wide store. A PostgreSQL base also needs a
 * database, which a separate administrative connection creates and drops.
 */
#include "BenchData.h"

#include "common/Vocabulary.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "roster/Workcard.h"
#include "shell/Setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <cstdio>
#include <map>
#include <memory>

namespace BenchData {

namespace {

// Runs one statement on a connection of its own, opened and closed here under a random name so
// that it cannot clash with another. A failure goes to stderr and comes back as false.
bool adminExec(const QString& adminUri, const QString& statement)
{
    auto loc = Location::fromIbpath(adminUri, QString());
    if (!loc)
        return false;
    const QString name = QStringLiteral("bench-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(loc->host);
        if (loc->port > 0)
            db.setPort(loc->port);
        db.setUserName(loc->user);
        db.setDatabaseName(loc->database);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(statement);
            if (!ok)
                std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(q.lastError().text()));
            db.close();
        } else {
            std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(db.lastError().text()));
        }
    }
    // Qt wants the QSqlDatabase and QSqlQuery objects of a connection destroyed before it is
    // removed, hence the inner block around db and q.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Ten a year: the fixed rule already covers 15 August and 25-26 December.
const int kHolidayDays[][2]
    = { { 1, 1 }, { 1, 6 }, { 4, 25 }, { 5, 1 }, { 5, 21 }, { 6, 2 }, { 6, 29 }, { 10, 4 }, { 11, 1 }, { 12, 8 } };

} // namespace

Result<void> build(const QString& home, const QString& ibpath, int cards, int workers)
{
    InitOptions o;
    o.ibpath = ibpath;
    o.adminPassword = kPassword;
    o.orga = QStringLiteral("Clinica San Luca");
    o.orga01 = QStringLiteral("Poliambulatorio Adige");
    if (auto r = Setup::initInfoBase(home, o); !r)
        return r;
    auto loc = Location::fromIbpath(ibpath, home);
    if (!loc)
        return loc.error();
    auto opened = Database::openInfoBase(loc.value());
    if (!opened)
        return opened.error();
    Database& db = *opened.value();

    // Workers through the registry's cursor, their codes given by the commit; most have a few fixed
    // shifts a week in each organisation.
    QRandomGenerator rng(20190907);
    const QStringList& service = Support().service;
    Cursor employee(db, QStringLiteral("employee"));
    if (auto r = employee.open(QStringLiteral("v1")); !r)
        return r;
    for (int c = 1; c <= workers; ++c) {
        employee.append();
        employee.setValue(QStringLiteral("tcognome"), QStringLiteral("COGNOME%1").arg(c, 3, 10, QLatin1Char('0')));
        employee.setValue(QStringLiteral("tnome"), c % 3 == 0 ? QStringLiteral("ANNA MARIA") : QStringLiteral("LUCA"));
        // Each day takes two values: one time in four a random entry of the service list,
        // otherwise entry 0. The generator's seed is fixed, so runs get the same shifts as long as
        // the order of these calls stays the same.
        for (int day = 1; day <= 7; ++day) {
            employee.setValue(
                QStringLiteral("wd0%1").arg(day), service.at(rng.bounded(4) == 0 ? rng.bounded(service.size()) : 0));
            employee.setValue(
                QStringLiteral("wd10%1").arg(day), service.at(rng.bounded(4) == 0 ? rng.bounded(service.size()) : 0));
        }
    }
    if (auto r = employee.commit(QStringLiteral("codice")); !r)
        return r;

    Cursor lmh(db, QStringLiteral("lmh"));
    if (auto r = lmh.open(QStringLiteral("hdate")); !r)
        return r;
    // Ten days in each of 30 years make the 300 rows that kHolidays states. The pairs hold month
    // then day, so { 4, 25 } is described as FESTA 25-4.
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
        for (const auto& md : kHolidayDays) {
            lmh.append();
            lmh.setValue(QStringLiteral("hdate"), QDate(y, md[0], md[1]));
            lmh.setValue(QStringLiteral("hdesc"), QStringLiteral("FESTA %1-%2").arg(md[1]).arg(md[0]));
        }
    }
    if (auto r = lmh.commit(); !r)
        return r;

    // The cards as the roster makes them: generated from the patterns, confirmed with their stamps.
    const int last = (kFirstYear + kYears) * 12 - 1; // December of the last year, in months
    // Months are counted from year 0, so stepping back across years is plain subtraction: last is
    // 2025 * 12 - 1 = 24299, which gives year 2024 and month 11 + 1 = 12. With 1200 cards the
    // first m is 23100, January 1925.
    for (int m = last - cards + 1; m <= last; ++m) {
        if (auto r = Workcard::createGenerated(db, m / 12, m % 12 + 1, kUser); !r)
            return r;
    }
    return {};
}

Result<void> addHistory(const QString& home, const QString& ibpath, qint64 rows)
{
    auto loc = Location::fromIbpath(ibpath, home);
    if (!loc)
        return loc.error();
    auto opened = Database::openInfoBase(loc.value());
    if (!opened)
        return opened.error();
    Database& db = *opened.value();
    // One long text a row, as a changed note would bring, so that size grows as the rows do.
    const QString series = db.isPostgres()
        ? QStringLiteral("SELECT i FROM generate_series(1, ?) AS n(i)")
        : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT i FROM n");
    // The ? inside the series is the statement's only bound value. Row i = 30 gets year 1995 + 30
    // % 29 = 1996, month 1 + 30 % 12 = 7 and day 1 + 30 % 28 = 3; days stop at 28 so that they
    // exist in every month. The doubled percent signs become SQL's modulo in the last step.
    const QString statement = QStringLiteral(
        "INSERT INTO card_history (anno, mese, evento, orga, giorno, colonna, prima, dopo, utente, stazione, quando) "
        "SELECT %1 + i %% %2, 1 + i %% 12, 'Modifica', 'A', 1 + i %% 28, 4, "
        "'NOTA DEL GIORNO PRIMA DELLA MODIFICA NUMERO ' || i, 'NOTA DEL GIORNO DOPO LA MODIFICA NUMERO ' || i, "
        "'AMMINISTRATORE', 'banco', '2020-01-01T08:00:00' FROM (%3) AS s")
                                  .arg(kFirstYear)
                                  .arg(kYears - 1) // the last year's months keep only their own
                                  .arg(series)
                                  .replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (auto r = db.beginWrite(); !r)
        return r;
    QSqlQuery q(db.sql());
    if (!q.prepare(statement)) {
        db.rollbackWrite();
        return makeError(ErrorKind::Database, QStringLiteral("history not added"), q.lastError().text());
    }
    q.addBindValue(rows);
    if (!q.exec()) {
        // Copied before finish and the rollback, which may clear the query's error.
        const QString e = q.lastError().text();
        q.finish();
        db.rollbackWrite();
        return makeError(ErrorKind::Database, QStringLiteral("history not added"), e);
    }
    q.finish();
    return db.commitWrite();
}

QString sqliteFile(const QString& home) { return QDir(home).filePath(QStringLiteral("INFOBASE.sqlite")); }

// Sets the name before trying, so the pointer must not be null. The name goes into the statement
// as text because an identifier cannot be bound; hexadecimal digits after a lower-case prefix need
// no quoting.
QString createPgDatabase(const QString& adminUri, QString* name)
{
    *name = QStringLiteral("brivo_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!adminExec(adminUri, QStringLiteral("CREATE DATABASE %1").arg(*name)))
        return {};
    QUrl url(adminUri);
    url.setPath(QLatin1Char('/') + *name);
    return url.toString();
}

// FORCE ends sessions still connected, which would otherwise make the drop fail. An empty name
// means that there is nothing to drop.
void dropPgDatabase(const QString& adminUri, const QString& name)
{
    if (!name.isEmpty())
        adminExec(adminUri, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

namespace {

// Folders built by a benchmark program run without the driver; gone with the process.
struct OwnData
{
    QTemporaryDir dir;
    // By variable name; an empty path records a set that could not be made, so it is not tried
    // again.
    std::map<std::string, QString> homes;
    QString pgAdmin;
    QString pgName;
};

// Made on first use, so a run whose folders and password file all come from the driver creates no
// temporary directory.
OwnData& own()
{
    static OwnData d;
    return d;
}

} // namespace

QString home(const char* variable)
{
    const QString given = qEnvironmentVariable(variable);
    if (given == QLatin1String("-"))
        return {}; // the driver has none of that kind
    if (!given.isEmpty())
        return given;
    OwnData& d = own();
    if (auto it = d.homes.find(variable); it != d.homes.end())
        return it->second;
    const std::string key(variable);
    QString ibpath;
    if (key == kPgHomeVariable) {
        d.pgAdmin = qEnvironmentVariable("BRIVO_TEST_PGURI");
        if (d.pgAdmin.isEmpty())
            return d.homes[key] = QString();
        // The drop is registered before the data set is built, so that it also runs after a failed
        // build.
        ibpath = createPgDatabase(d.pgAdmin, &d.pgName);
        if (ibpath.isEmpty())
            return d.homes[key] = QString();
        // Dropped while the application, and with it the database driver, is still there.
        qAddPostRoutine([] { dropPgDatabase(own().pgAdmin, own().pgName); });
    }
    const QString folder = d.dir.filePath(QString::fromLatin1(variable));
    std::fprintf(stderr, "building the data set in %s\n", qPrintable(folder));
    // 12 or 1200 cards for the small and large sets, 30 * 12 = 360 for the others.
    const int cards = key == kSmallHomeVariable ? 12 : (key == kLargeHomeVariable ? 1200 : kYears * 12);
    if (auto r = build(folder, ibpath, cards); !r) {
        std::fprintf(stderr, "data set not built: %s %s\n", qPrintable(r.message()), qPrintable(r.error().cause));
        return d.homes[key] = QString();
    }
    return d.homes[key] = folder;
}

QString passwordFile()
{
    const QString given = qEnvironmentVariable(kPasswordFileVariable);
    if (!given.isEmpty())
        return given;
    static const QString file = [] {
        const QString f = own().dir.filePath(QStringLiteral("password.txt"));
        QFile out(f);
        if (out.open(QIODevice::WriteOnly))
            out.write(kPassword.toUtf8() + '\n');
        return f;
    }();
    return file;
}

} // namespace BenchData
