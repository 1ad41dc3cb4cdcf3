#include "access/LoginThrottle.h"
#include "access/Passwords.h"
#include "access/Sac.h"
#include "common/CliRun.h"
#include "common/TestInfoBase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

} // namespace

class TestCliSetup : public QObject
{
    Q_OBJECT
private slots:
    void initCreatesAdministratorAndPointsStation_data();
    void initCreatesAdministratorAndPointsStation();
    void initRefuses_data();
    void initRefuses();
    void demoPrintsPasswordOnce();
    void baseWithoutAdministratorGetsOneBack();
    void stationUsesAnExistingBase_data();
    void stationUsesAnExistingBase();
    void addressWithAPasswordIsRefusedAtEveryEntry();
    void administratorWhoCannotLogInIsRestored_data();
    void administratorWhoCannotLogInIsRestored();
};

void TestCliSetup::initCreatesAdministratorAndPointsStation_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestCliSetup::initCreatesAdministratorAndPointsStation()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_EMPTY_INFOBASE(ib, backend);
    const QString target = ib->ibpath();
    QTemporaryDir home;
    const QString pw = writeFile(home, QStringLiteral("pw.txt"), "segreta\r\nsecond line\n");
    const CliRun r = runCliProgram({ QStringLiteral("--home"),
        home.path(),
        QStringLiteral("init"),
        QStringLiteral("--infobase"),
        target,
        QStringLiteral("--admin-password-file"),
        pw,
        QStringLiteral("--orga"),
        QStringLiteral("Clinica Uno") });
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    auto loc = Location::fromIbpath(target, home.path());
    auto db = Database::openInfoBase(loc.value());
    QVERIFY(db.ok());
    auto users = db.value()->selectAll(QStringLiteral("USERS")).value();
    QCOMPARE(users.size(), 1);
    const Record& admin = users.first();
    QCOMPARE(admin.text(QStringLiteral("uname")), QStringLiteral("AMMINISTRATORE"));
    QCOMPARE(admin.text(QStringLiteral("uprofile")), QStringLiteral("AMMINISTRATORE"));
    QCOMPARE(admin.text(QStringLiteral("urights")).left(6), QStringLiteral("111111"));
    QCOMPARE(admin.date(QStringLiteral("val")), QDate(2099, 12, 31));
    // Never in the clear: the stored password is a hash of the upper-cased first line.
    QVERIFY(!admin.text(QStringLiteral("upass")).contains(QLatin1String("SEGRETA"), Qt::CaseInsensitive));
    QVERIFY(admin.text(QStringLiteral("upass")).startsWith(QLatin1String("$argon2id$")));
    auto options = db.value()->selectAll(QStringLiteral("gmemory")).value();
    QCOMPARE(options.size(), 1);
    QCOMPARE(options.first().text(QStringLiteral("orga")), QStringLiteral("Clinica Uno"));
    // The base is named for its calendars once, as it is made.
    QCOMPARE(options.first().trimmed(QStringLiteral("baseid")).size(), 32);

    auto station = Database::openStation(home.path());
    QVERIFY(station.ok());
    auto memory = station.value()->selectAll(QStringLiteral("MEMORY")).value();
    QCOMPARE(memory.size(), 1);
    const QString ibpath = memory.first().text(QStringLiteral("ibpath"));
    if (backend == QLatin1String("sqlite"))
        QCOMPARE(Location::folderPath(ibpath), QDir(target).absolutePath());
    else
        QCOMPARE(ibpath, target);
    // A second init on the same place is refused.
    QCOMPARE(runCliProgram({ QStringLiteral("--home"),
                               home.path(),
                               QStringLiteral("init"),
                               QStringLiteral("--infobase"),
                               target,
                               QStringLiteral("--admin-password-file"),
                               pw })
                 .code,
        1);
}

void TestCliSetup::initRefuses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("code");
    QTest::newRow("an information base already there") << QStringLiteral("existing") << 1;
    QTest::newRow("a path that is a file") << QStringLiteral("file") << 1;
    QTest::newRow("an empty password file") << QStringLiteral("emptypw") << 1;
    QTest::newRow("an unreadable password file") << QStringLiteral("nopw") << 1;
    QTest::newRow("a PostgreSQL server that refuses") << QStringLiteral("pgrefused") << 1;
    QTest::newRow("no --infobase") << QStringLiteral("usage") << 2;
}

void TestCliSetup::initRefuses()
{
    QFETCH(QString, situation);
    QFETCH(int, code);
    QTemporaryDir home;
    QString target = home.filePath(QStringLiteral("ib"));
    QString pw = writeFile(home, QStringLiteral("pw.txt"), "segreta\n");
    QByteArray before;
    if (situation == QLatin1String("existing")) {
        QCOMPARE(runCliProgram({ QStringLiteral("--home"),
                                   home.path(),
                                   QStringLiteral("init"),
                                   QStringLiteral("--infobase"),
                                   target,
                                   QStringLiteral("--admin-password-file"),
                                   pw })
                     .code,
            0);
        QFile f(QDir(target).filePath(QLatin1String(kInfoBaseFile)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    if (situation == QLatin1String("file"))
        target = writeFile(home, QStringLiteral("afile"), "x");
    if (situation == QLatin1String("emptypw"))
        pw = writeFile(home, QStringLiteral("empty.txt"), "   \n");
    if (situation == QLatin1String("nopw"))
        pw = home.filePath(QStringLiteral("missing.txt"));
    if (situation == QLatin1String("pgrefused"))
        target = QStringLiteral("postgresql://nobody@127.0.0.1:1/none");
    QStringList args { QStringLiteral("--home"), home.path(), QStringLiteral("init") };
    if (situation != QLatin1String("usage"))
        args << QStringLiteral("--infobase") << target;
    args << QStringLiteral("--admin-password-file") << pw;
    const CliRun r = runCliProgram(args);
    QCOMPARE(r.code, code);
    QVERIFY(!r.err.trimmed().isEmpty());
    QVERIFY(r.out.isEmpty());
    if (!before.isEmpty()) {
        QFile f(QDir(target).filePath(QLatin1String(kInfoBaseFile)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else if (situation != QLatin1String("file")) {
        QVERIFY(!QFileInfo::exists(QDir(target).filePath(QLatin1String(kInfoBaseFile))));
    }
}

void TestCliSetup::demoPrintsPasswordOnce()
{
    QTemporaryDir home;
    const CliRun r = runCliProgram({ QStringLiteral("--home"), home.path(), QStringLiteral("demo") });
    QCOMPARE(r.code, 0);
    const QRegularExpression re(QStringLiteral("Password: ([A-Z0-9]{10})"));
    const auto m = re.match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    auto db = Database::openInfoBase(Location::fromIbpath(QString(), home.path()).value());
    QVERIFY(db.ok());
    QVERIFY(db.value()->count(QStringLiteral("employee")).value() >= 10);
    QVERIFY(db.value()->count(QStringLiteral("lmh")).value() > 0);
    auto options = db.value()->selectAll(QStringLiteral("gmemory")).value();
    QVERIFY(!options.first().trimmed(QStringLiteral("orga")).isEmpty());
    QVERIFY(!options.first().trimmed(QStringLiteral("orga01")).isEmpty());
    // A second demo over the same folder is refused and keeps the first.
    QCOMPARE(runCliProgram({ QStringLiteral("--home"), home.path(), QStringLiteral("demo") }).code, 1);
    QVERIFY(db.value()->count(QStringLiteral("employee")).value() >= 10);
}

void TestCliSetup::baseWithoutAdministratorGetsOneBack()
{
    QTemporaryDir home;
    const QString target = home.filePath(QStringLiteral("ib"));
    const QString pw = writeFile(home, QStringLiteral("pw.txt"), "vecchia\n");
    const QString newPw = writeFile(home, QStringLiteral("new.txt"), "nuova\n");
    const QStringList base { QStringLiteral("--home"), home.path() };
    QCOMPARE(runCliProgram(base
                 + QStringList { QStringLiteral("init"),
                     QStringLiteral("--infobase"),
                     target,
                     QStringLiteral("--admin-password-file"),
                     pw })
                 .code,
        0);
    {
        auto db = Database::openInfoBase(Location::fromIbpath(target, home.path()).value());
        QVERIFY(db.value()->exec(QStringLiteral("UPDATE \"USERS\" SET deleted = 1")).ok());
    }
    // Nobody can log in; init says how to make the administrator again.
    const QStringList login {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), pw
    };
    QCOMPARE(runCliProgram(base + QStringList { QStringLiteral("card"), QStringLiteral("list") } + login).code, 1);
    const CliRun refused = runCliProgram(base
        + QStringList { QStringLiteral("init"),
            QStringLiteral("--infobase"),
            target,
            QStringLiteral("--admin-password-file"),
            newPw });
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QLatin1String("--admin-only")), qPrintable(refused.err));

    const QStringList addAdmin { QStringLiteral("init"),
        QStringLiteral("--infobase"),
        target,
        QStringLiteral("--admin-password-file"),
        newPw,
        QStringLiteral("--admin-only") };
    QCOMPARE(runCliProgram(base + addAdmin).code, 0);
    const QStringList newLogin {
        QStringLiteral("--user"), QStringLiteral("AMMINISTRATORE"), QStringLiteral("--password-file"), newPw
    };
    QCOMPARE(runCliProgram(base + QStringList { QStringLiteral("card"), QStringLiteral("list") } + newLogin).code, 0);
    // A second one is refused.
    QCOMPARE(runCliProgram(base + addAdmin).code, 1);
}

void TestCliSetup::stationUsesAnExistingBase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("place"); // base, empty (a folder without a base), missing, foreign, password
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(QStringLiteral("a base that is there (%1)").arg(b)))
            << b << QStringLiteral("base") << 0 << QStringLiteral("Questa stazione ora usa la base di informazioni in");
    const QString sqlite = QStringLiteral("sqlite");
    QTest::newRow("a folder without a base")
        << sqlite << QStringLiteral("empty") << 1 << QStringLiteral("Nessuna base di informazioni nella cartella");
    QTest::newRow("a folder that does not exist") << sqlite << QStringLiteral("missing") << 1
                                                  << QStringLiteral("Cartella della base di informazioni non trovata");
    QTest::newRow("a file that is no base")
        << sqlite << QStringLiteral("foreign") << 1 << QStringLiteral("non contiene una base di informazioni valida");
    QTest::newRow("an address with a password") << sqlite << QStringLiteral("password") << 1
                                                << QStringLiteral("La password del server non va scritta nel percorso");
}

void TestCliSetup::stationUsesAnExistingBase()
{
    QFETCH(QString, backend);
    QFETCH(QString, place);
    QFETCH(int, code);
    QFETCH(QString, message);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QTemporaryDir other;
    QString target = ib->ibpath();
    if (place == QLatin1String("empty"))
        target = other.path();
    else if (place == QLatin1String("missing"))
        target = other.filePath(QStringLiteral("nessuna"));
    else if (place == QLatin1String("foreign")) {
        writeFile(other, QStringLiteral("INFOBASE.sqlite"), "non una base");
        target = other.path();
    } else if (place == QLatin1String("password"))
        target = QStringLiteral("postgresql://brivo:segreta@localhost:5432/brivo");

    QTemporaryDir home; // the second station's program folder
    const CliRun r = runCliProgram(
        { QStringLiteral("--home"), home.path(), QStringLiteral("station"), QStringLiteral("--infobase"), target });
    QVERIFY2(r.code == code, qPrintable(r.out + r.err));
    QVERIFY2((code == 0 ? r.out : r.err).contains(message), qPrintable(r.out + r.err));
    QVERIFY(!r.err.contains(QLatin1String("segreta")));

    auto station = Database::openStation(home.path());
    QVERIFY(station);
    const QString stored
        = station.value()->selectAll(QStringLiteral("MEMORY")).value().first().trimmed(QStringLiteral("ibpath"));
    if (code == 0) {
        QCOMPARE(Location::fromIbpath(stored, home.path()).value().display, ib->location().display);
    } else {
        QCOMPARE(stored, QString());
        // Nothing was made where it pointed.
        QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("nessuna"))));
        if (place == QLatin1String("empty"))
            QVERIFY(QDir(other.path()).isEmpty());
    }
}

void TestCliSetup::addressWithAPasswordIsRefusedAtEveryEntry()
{
    QTemporaryDir home;
    const QString pw = writeFile(home, QStringLiteral("pw.txt"), "segreta\n");
    const QStringList addresses { QStringLiteral("postgresql://brivo:secret@127.0.0.1:1/none"),
        QStringLiteral("postgresql://brivo@127.0.0.1:1/none?password=secret") };
    const QStringList base { QStringLiteral("--home"), home.path() };
    for (const QString& address : addresses) {
        for (const QStringList& command : { QStringList { QStringLiteral("init"),
                                                QStringLiteral("--infobase"),
                                                address,
                                                QStringLiteral("--admin-password-file"),
                                                pw },
                 QStringList { QStringLiteral("demo"), QStringLiteral("--infobase"), address } }) {
            const CliRun r = runCliProgram(base + command);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QLatin1String(".pgpass")), qPrintable(r.err));
            QVERIFY2(!(r.out + r.err).contains(QLatin1String("secret")), qPrintable(r.out + r.err));
        }
        // Nothing stored it in the station record.
        if (QFileInfo::exists(QDir(home.path()).filePath(QLatin1String(kStationFile)))) {
            QFile f(QDir(home.path()).filePath(QLatin1String(kStationFile)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("secret"));
        }
    }
    // A station record written by an older version: the session refuses to use it and says why.
    {
        auto station = Database::openStation(home.path());
        QVERIFY(station.ok());
        QVERIFY(station.value()->exec(QStringLiteral("UPDATE \"MEMORY\" SET ibpath = ?"), { addresses.first() }).ok());
    }
    const CliRun r = runCliProgram(base
        + QStringList { QStringLiteral("card"),
            QStringLiteral("list"),
            QStringLiteral("--user"),
            QStringLiteral("AMMINISTRATORE"),
            QStringLiteral("--password-file"),
            pw });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QLatin1String(".pgpass")), qPrintable(r.err));
    QVERIFY(!(r.out + r.err).contains(QLatin1String("secret")));
}

void TestCliSetup::administratorWhoCannotLogInIsRestored_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("said"); // what init says it found
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: expired", qPrintable(b)) << b << "expired"
                                                    << "che non comprende oggi";
        QTest::addRow("%s: no password", qPrintable(b)) << b << "nopassword"
                                                        << "nessuna Chiave di Accesso";
        QTest::addRow("%s: a digest of the empty key", qPrintable(b)) << b << "emptydigest"
                                                                      << "nessuna Chiave di Accesso";
        // The hold ends by itself: a reset would hand the account to whoever made it.
        QTest::addRow("%s: held back by failed attempts is left alone", qPrintable(b)) << b << "locked"
                                                                                       << "";
        QTest::addRow("%s: one who can log in is left alone", qPrintable(b)) << b << "fine"
                                                                             << "";
    }
}

void TestCliSetup::administratorWhoCannotLogInIsRestored()
{
    QFETCH(QString, backend);
    QFETCH(QString, state);
    QFETCH(QString, said);
    BRIVO_FETCH_INFOBASE(ib, backend);
    const QDateTime now = QDateTime::currentDateTime();
    Record admin(&Schema::users());
    {
        const Passwords::Stamp s = Passwords::make(QStringLiteral("VECCHIA"), now.addDays(-400));
        admin.setValue(QStringLiteral("uname"), QStringLiteral("AMMINISTRATORE"));
        admin.setValue(QStringLiteral("uprofile"), QStringLiteral("AMMINISTRATORE"));
        admin.setValue(QStringLiteral("urights"), QStringLiteral("111111"));
        admin.setValue(QStringLiteral("sigla"), QStringLiteral("ADM"));
        admin.setValue(QStringLiteral("vdal"), now.date().addYears(-2));
        admin.setValue(
            QStringLiteral("val"), state == QLatin1String("expired") ? now.date().addDays(-1) : now.date().addYears(1));
        admin.setValue(QStringLiteral("upass"), state == QLatin1String("nopassword") ? QString() : s.upass);
        admin.setValue(QStringLiteral("udata"), s.udata);
        admin.setValue(QStringLiteral("utime"), s.utime);
        if (state == QLatin1String("emptydigest"))
            admin.setValue(QStringLiteral("upass"), SAC_CRYPTOR(QString(), s.udata, s.utime));
        auto db = ib->connect();
        QVERIFY(db && db->insert(admin));
        for (int i = 0; state == QLatin1String("locked") && i < 5; ++i)
            QVERIFY(LoginThrottle::recordFailure(*db, QStringLiteral("AMMINISTRATORE"), now));
    }
    QTemporaryDir home;
    const QString pw = writeFile(home, QStringLiteral("new.txt"), "nuova\n");
    const QStringList base { QStringLiteral("--home"), home.path() };
    const CliRun r = runCliProgram(base
        + QStringList { QStringLiteral("init"),
            QStringLiteral("--infobase"),
            ib->ibpath(),
            QStringLiteral("--admin-password-file"),
            pw,
            QStringLiteral("--admin-only") });
    const QStringList login { QStringLiteral("card"),
        QStringLiteral("list"),
        QStringLiteral("--user"),
        QStringLiteral("AMMINISTRATORE"),
        QStringLiteral("--password-file") };
    auto db = ib->connect();
    const QVector<Record> users = db->selectAll(QStringLiteral("USERS")).value();
    QCOMPARE(users.size(), 1);
    if (said.isEmpty()) {
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("può accedere")), qPrintable(r.err));
        QCOMPARE(users.first().text(QStringLiteral("upass")), admin.text(QStringLiteral("upass")));
        if (state == QLatin1String("locked")) {
            const QString old = writeFile(home, QStringLiteral("old.txt"), "vecchia\n");
            QCOMPARE(runCliProgram(
                         base + QStringList { QStringLiteral("station"), QStringLiteral("--infobase"), ib->ibpath() })
                         .code,
                0);
            const CliRun held = runCliProgram(base + login + QStringList { old });
            QCOMPARE(held.code, 1);
            QVERIFY2(held.err.contains(QLatin1String("Troppi tentativi errati")), qPrintable(held.err));
            // Half a minute later (the hold moved back instead of waiting): the old password opens.
            QVERIFY(db->exec(QStringLiteral("UPDATE login_attempt SET holdutc = holdutc - 31")));
            const CliRun after = runCliProgram(base + login + QStringList { old });
            QVERIFY2(after.code == 0, qPrintable(after.err));
        }
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QLatin1String("ripristinato")) && r.out.contains(said), qPrintable(r.out));
    QVERIFY2(
        r.out.contains(QStringLiteral("dal %1 al 31-12-2099").arg(now.date().toString(QStringLiteral("dd-MM-yyyy")))),
        qPrintable(r.out));
    QCOMPARE(users.first().date(QStringLiteral("val")), QDate(2099, 12, 31));
    const CliRun in = runCliProgram(base + login + QStringList { pw });
    QVERIFY2(in.code == 0, qPrintable(in.err));
}

QTEST_GUILESS_MAIN(TestCliSetup)
#include "tst_cli_setup.moc"
