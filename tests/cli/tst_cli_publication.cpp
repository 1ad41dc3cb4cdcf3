/*
 * Checks how brivo-cli keeps the published pages of the workers in step with the information base.
 * Each test makes a station of its own with one worker, points the option pubdir at a folder, and
 * then looks at the files there while commands change the data. The file names come from the
 * worker's token, read from the base through a connection the test holds open. Covered are a
 * folder that refuses the files, a renewed address, a deleted worker and the closing of a month.
 */
#include "archives/WorkerTokens.h"
#include "common/CliRun.h"
#include "common/TestInfoBase.h"
#include "infobase/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What a test needs to reach its station. Home and the published folder lie under the program
// folder of `ib`; on postgres the base itself is where `ib` says.
struct Site
{
    std::unique_ptr<TestInfoBase> ib;
    QString home;
    QString ibpath;
    QStringList admin;
    QString why;
};

// A station made by brivo-cli init on the backend, with one worker.
bool makeSite(const QString& backend, Site& s)
{
    s.ib = TestInfoBase::create(backend, &s.why);
    // A null `ib` tells the caller that the backend is missing; a false with `ib` set means that a
    // later step of the setup failed.
    if (!s.ib)
        return false;
    s.home = QDir(s.ib->programFolder()).filePath(u"home"_s);
    s.ibpath = QDir(s.ib->programFolder()).filePath(u"base"_s);
    if (!QDir().mkpath(s.home))
        return false;
    if (backend == u"postgres") {
        // init makes the base itself: it gets the server's database empty.
        s.ibpath = s.ib->ibpath();
        auto db = s.ib->connect();
        // The tables must be gone before init runs, since it creates them itself; IF EXISTS and
        // CASCADE make their order and presence indifferent.
        QStringList tables { u"station_session"_s, u"login_attempt"_s, u"schema_version"_s };
        for (const TableDef* t : Schema::infoBaseTables())
            tables << t->name();
        for (const QString& t : tables) {
            // Statements of the schema cannot be prepared: run as plain text, names from the schema.
            QSqlQuery q(db->sql());
            if (!q.exec(u"DROP TABLE IF EXISTS %1 CASCADE"_s.arg(Database::quoted(t))))
                return false;
        }
    }
    const QString pw = QDir(s.home).filePath(u"admin.pw"_s);
    QFile f(pw);
    // Eight bytes: the seven of the password and the line end.
    if (!f.open(QIODevice::WriteOnly) || f.write("chiave1\n") != 8)
        return false;
    // Closed by hand because `f` lives until the end of the function, and the text could still be
    // in its buffer when init reads the file.
    f.close();
    const CliRun init = runCliAt(s.home,
        { u"init"_s, u"--infobase"_s, s.ibpath, u"--admin-password-file"_s, pw, u"--orga"_s, u"Clinica Sole"_s });
    if (init.code != 0) {
        s.why = init.err;
        return false;
    }
    s.admin = { u"--user"_s, u"AMMINISTRATORE"_s, u"--password-file"_s, pw };
    // The first worker of a new base, whom the tests address as number 1.
    const CliRun add = runCliAt(
        s.home, QStringList { u"employee"_s, u"add"_s, u"--cognome"_s, u"ROSSI"_s, u"--nome"_s, u"Mario"_s } + s.admin);
    s.why = add.err;
    return add.code == 0;
}

// Empty also when the file cannot be opened, so a missing page simply fails the contains() checks.
QString readText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// brivo-cli with `folder` mounted read-only for that run alone (a mount namespace of its own, gone
// with it): a folder that refuses every write, whoever runs the test. `ran` false when no such
// namespace can be had here.
CliRun runWithReadOnly(const QString& folder, const QString& home, const QStringList& args, bool& ran)
{
    const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
    ran = false;
    if (unshare.isEmpty())
        return {};
    // Binds the folder onto itself to make it a mount point, which can then be remounted read-only
    // without touching the rest of the disk. A failed mount exits with 97. The exec replaces the
    // shell, so otherwise the exit code is that of brivo-cli.
    const char* script = R"(dir=$1; shift
mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" "$dir" || exit 97
exec "$@")";
    // Mapping the user to root inside the namespace is what permits the mounts. After the script,
    // the second "sh" becomes $0 and the folder $1; once shifted, "$@" is the brivo-cli path,
    // --home and the arguments.
    CliRun r = runProgram(unshare,
        QStringList { u"--user"_s,
            u"--map-root-user"_s,
            u"--mount"_s,
            u"sh"_s,
            u"-c"_s,
            QString::fromLatin1(script),
            u"sh"_s,
            folder,
            QString::fromUtf8(BRIVO_CLI_PATH),
            u"--home"_s,
            home }
            + args);
    // Tells a failed setup from a failed command: 97 comes from the script, and "unshare:" opens
    // the error text when the namespace itself is refused.
    ran = r.code != 97 && !r.err.startsWith(u"unshare:"_s);
    return r;
}

} // namespace

class TestCliPublication : public QObject
{
    Q_OBJECT
private slots:
    void aFolderThatRefusesTheFilesLeavesTheChangeStored_data();
    void aFolderThatRefusesTheFilesLeavesTheChangeStored();
    void aNewAddressAndADeletionTakeTheFilesAway();
    void closingTheMonthPublishes();
};

// Two obstacles for each backend: "read-only" refuses every write in the folder, "page" blocks
// just the worker's own file.
void TestCliPublication::aFolderThatRefusesTheFilesLeavesTheChangeStored_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    for (const QString& b : TestInfoBase::backends()) {
        QTest::newRow(qPrintable(u"a read-only folder ("_s + b + u')')) << b << u"read-only"_s;
        QTest::newRow(qPrintable(u"a page that cannot be replaced ("_s + b + u')')) << b << u"page"_s;
    }
}

// The order matters: card, then pubdir, then the change under the obstacle, and last a publication
// with the obstacle gone.
void TestCliPublication::aFolderThatRefusesTheFilesLeavesTheChangeStored()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    Site site;
    if (!makeSite(backend, site)) {
        // Skipped only when PostgreSQL is absent and not required; a station that fails on an
        // existing backend is a failure.
        if (backend == u"postgres" && !TestInfoBase::postgresRequired() && !site.ib)
            QSKIP(qPrintable(site.why));
        QFAIL(qPrintable(site.why));
    }
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    const QString month = QString::number(today.month());
    QVERIFY(runCliAt(site.home, QStringList { u"card"_s, u"new"_s, year, month } + site.admin).code == 0);
    const QString pub = QDir(site.ib->programFolder()).filePath(u"pubblicati"_s);
    // Setting the folder publishes at once: the page is read below with no publish command in
    // between.
    const CliRun set = runCliAt(site.home, QStringList { u"options"_s, u"set"_s, u"pubdir"_s, pub } + site.admin);
    QVERIFY2(set.code == 0 && set.err.isEmpty(), qPrintable(set.out + set.err));

    auto db = Database::openInfoBase(Location::fromIbpath(site.ibpath, site.home).value());
    QVERIFY(db.ok());
    const QString page = QDir(pub).filePath(WorkerTokens::read(*db.value()).value().value(1) + u".html"_s);
    QVERIFY(readText(page).contains(u"Nessun turno nel mese."_s));

    // Day 5 exists in every month, so the change is valid whatever the date of the run.
    const QStringList change
        = QStringList { u"card"_s, u"set"_s, year, month, u"5"_s, u"A"_s, u"1"_s, u"ROSSI"_s, u"Mario"_s } + site.admin;
    CliRun r;
    if (how == u"read-only") {
        bool ran = false;
        r = runWithReadOnly(pub, site.home, change, ran);
        if (!ran)
            QSKIP(qPrintable(u"no mount namespace can be had here: "_s + r.err));
    } else {
        QVERIFY(QFile::remove(page));
        // A folder now has the name of the page, and the subfolder keeps it from being empty, so
        // it cannot be replaced or removed as a plain file or an empty folder would be.
        QVERIFY(QDir().mkpath(QDir(page).filePath(u"occupato"_s)));
        r = runCliAt(site.home, change);
    }
    // The change is stored and said so; the publication's failure is said beside it.
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u": ROSSI Mario."_s), qPrintable(r.out));
    QVERIFY2(
        r.err.startsWith(u"La modifica è registrata, ma i turni non sono stati pubblicati.\n"_s), qPrintable(r.err));
    const CliRun shown
        = runCliAt(site.home, QStringList { u"card"_s, u"show"_s, year, month, u"--org"_s, u"A"_s } + site.admin);
    QVERIFY2(shown.out.contains(u"ROSSI Mario"_s), qPrintable(shown.out));
    // The log is in the home folder, outside the read-only mount, so it can be written even in
    // that case. It must name the folder that failed.
    const QString log = readText(QDir(site.home).filePath(u"brivo.log"_s));
    QVERIFY2(log.contains(u"brivo.reports"_s) && log.contains(QDir::toNativeSeparators(pub)), qPrintable(log));

    // Once the folder takes files again, the next publication brings the page up to date.
    if (how == u"page")
        QVERIFY(QDir(page).removeRecursively());
    // The read-only mount ended with its run, so only the blocked page had to be cleared by hand.
    const CliRun again = runCliAt(site.home, QStringList { u"publish"_s } + site.admin);
    QVERIFY2(again.code == 0, qPrintable(again.err));
    QVERIFY2(again.out.contains(u"Pubblicati i turni di 1 turnista in"_s), qPrintable(again.out));
    // The duty of slot A 1 set earlier, now on the page: the failed publication lost nothing.
    QVERIFY(readText(page).contains(u"Mattino Guardia"_s));
}

void TestCliPublication::aNewAddressAndADeletionTakeTheFilesAway()
{
    Site site;
    QVERIFY2(makeSite(u"sqlite"_s, site), qPrintable(site.why));
    const QString pub = QDir(site.ib->programFolder()).filePath(u"pubblicati"_s);
    QVERIFY(runCliAt(site.home, QStringList { u"options"_s, u"set"_s, u"pubdir"_s, pub } + site.admin).code == 0);
    auto db = Database::openInfoBase(Location::fromIbpath(site.ibpath, site.home).value());
    QVERIFY(db.ok());
    // Kept before the renewal, as the base gives the new token afterwards and the old file could
    // no longer be named.
    const QString old = WorkerTokens::read(*db.value()).value().value(1);
    QVERIFY(QFileInfo::exists(QDir(pub).filePath(old + u".html"_s)));

    const CliRun renew = runCliAt(site.home, QStringList { u"employee"_s, u"new-address"_s, u"1"_s } + site.admin);
    QVERIFY2(renew.code == 0, qPrintable(renew.err));
    const QString token = WorkerTokens::read(*db.value()).value().value(1);
    // The marker %1 stands twice, and a single arg() fills both with the new token.
    QCOMPARE(renew.out.trimmed(), u"Nuovo indirizzo del turnista 1: %1.html (il calendario: %1.ics)."_s.arg(token));
    QVERIFY(!QFileInfo::exists(QDir(pub).filePath(old + u".html"_s)));
    QVERIFY(QFileInfo::exists(QDir(pub).filePath(token + u".html"_s)));

    const CliRun removed = runCliAt(site.home, QStringList { u"employee"_s, u"delete"_s, u"1"_s } + site.admin);
    QVERIFY2(removed.code == 0 && removed.err.isEmpty(), qPrintable(removed.err));
    // Both files must go, page and calendar; `token` still holds their name after the worker is
    // deleted.
    QVERIFY(!QFileInfo::exists(QDir(pub).filePath(token + u".html"_s)));
    QVERIFY(!QFileInfo::exists(QDir(pub).filePath(token + u".ics"_s)));
}

void TestCliPublication::closingTheMonthPublishes()
{
    Site site;
    QVERIFY2(makeSite(u"sqlite"_s, site), qPrintable(site.why));
    const QDate today = QDate::currentDate();
    const QString year = QString::number(today.year());
    const QString month = QString::number(today.month());
    QVERIFY(runCliAt(site.home, QStringList { u"card"_s, u"new"_s, year, month } + site.admin).code == 0);
    const QString pub = QDir(site.ib->programFolder()).filePath(u"pubblicati"_s);
    QVERIFY(runCliAt(site.home, QStringList { u"options"_s, u"set"_s, u"pubdir"_s, pub } + site.admin).code == 0);
    auto db = Database::openInfoBase(Location::fromIbpath(site.ibpath, site.home).value());
    QVERIFY(db.ok());
    const QString page = QDir(pub).filePath(WorkerTokens::read(*db.value()).value().value(1) + u".html"_s);
    QVERIFY(QFile::remove(page)); // gone since: the close puts it back

    const CliRun closed = runCliAt(site.home, QStringList { u"card"_s, u"close"_s, year, month } + site.admin);
    // The exit code is not enough: a change whose publication fails still exits with 0 and only
    // warns on the error stream, so that must be empty too.
    QVERIFY2(closed.code == 0 && closed.err.isEmpty(), qPrintable(closed.out + closed.err));
    QVERIFY(QFileInfo::exists(page));
}

QTEST_GUILESS_MAIN(TestCliPublication)
#include "tst_cli_publication.moc"
