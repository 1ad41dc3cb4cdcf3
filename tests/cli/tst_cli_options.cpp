/*
 * Drives the brivo-cli program as a child process and checks that "options set" and "options list"
 * agree with the options form on values, refusals and descriptions. One station for each backend
 * is built up front and kept for the whole run, so a field changed by one data row stays changed
 * for the rows after it. Each row reads the field straight from the information base, runs the
 * command, then reads it again. The listing comes last and expects the values of a new station, so
 * no accepted row may touch the fields it names.
 */
#include "access/PasswordHash.h"
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "infobase/SchemaNames.h"
#include "reports/MonthHours.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    // Stays -1 when the program does not start or finish in time, so such a run matches no exit
    // code the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Puts --home ahead of the command, so every run works on the station of the test and not on one
// of the machine.
Run cli(const QString& home, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), QStringList { u"--home"_s, home } + args);
    Run r;
    // Two minutes at most; on a timeout the texts are left empty and the QProcess destructor kills
    // the child.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// True only when every byte was taken. The file is closed on return, so a program started
// afterwards reads it whole.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// One station and the words to log in to it. A null `ib` means the backend could not be had, with
// the reason in `why` and the other members empty. The unique_ptr makes it move-only, which is why
// it is moved into the map.
struct Fixture
{
    std::unique_ptr<TestInfoBase> ib;
    QString home;
    QString ibpath;
    QString why;
    // Login words put after a command: `admin` may change the options, `reader` may only look at
    // them.
    QStringList admin;
    QStringList reader;
};

} // namespace

class TestCliOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void setsAsTheFormDoes_data();
    void setsAsTheFormDoes();
    void listsEveryFieldOfTheForm();

private:
    Fixture* fixture(const QString& backend);
    std::map<QString, Fixture> m_fixtures;
};

// Builds the stations in order: folders, an empty base, password files, init, then the reader's
// record. A failed check here ends the whole test, since Qt runs no test function after a failed
// initTestCase.
void TestCliOptions::initTestCase()
{
    for (const QString& backend : TestInfoBase::backends()) {
        Fixture f;
        f.ib = TestInfoBase::create(backend, &f.why);
        if (!f.ib) {
            // Kept even without a base: fixture() looks the backend up with at(), which throws on
            // a missing key. The test function then decides between skipping and failing.
            m_fixtures.emplace(backend, std::move(f));
            continue;
        }
        f.home = QDir(f.ib->programFolder()).filePath(u"home"_s);
        QVERIFY(QDir().mkpath(f.home));
        f.ibpath = QDir(f.ib->programFolder()).filePath(u"base"_s);
        if (backend == u"postgres") {
            // init makes the base itself: it gets the server's database empty.
            f.ibpath = f.ib->ibpath();
            auto db = f.ib->connect();
            QVERIFY(db);
            // Tables named by hand are added to those infoBaseTables() gives. CASCADE takes
            // dependent objects along, so the order of dropping does not matter, and IF EXISTS
            // lets a table be absent.
            QStringList tables { u"station_session"_s,
                u"login_attempt"_s,
                u"card_history"_s,
                u"schema_version"_s,
                Schema::holidayYears().name(),
                Schema::everyYearHolidays().name() };
            for (const TableDef* t : Schema::infoBaseTables())
                tables << t->name();
            for (const QString& t : tables) {
                // Statements of the schema cannot be prepared: run as plain text, names from the schema.
                QSqlQuery q(db->sql());
                QVERIFY2(q.exec(u"DROP TABLE IF EXISTS %1 CASCADE"_s.arg(Database::quoted(t))),
                    qPrintable(q.lastError().text()));
            }
        }
        const QString adminPw = QDir(f.home).filePath(u"admin.pw"_s);
        const QString readerPw = QDir(f.home).filePath(u"reader.pw"_s);
        QVERIFY(writeFile(adminPw, "chiave1\n"));
        // The line end is not part of the password: the record below hashes "segreto" without it,
        // and the reader must still get in.
        QVERIFY(writeFile(readerPw, "segreto\n"));
        // No login words here: init is what creates the administrator, with the password read from
        // the file.
        const Run init = cli(f.home,
            { u"init"_s,
                u"--infobase"_s,
                f.ibpath,
                u"--admin-password-file"_s,
                adminPw,
                u"--orga"_s,
                u"Clinica Sole"_s });
        QVERIFY2(init.exitCode == 0, qPrintable(init.err));
        auto loc = Location::fromIbpath(f.ibpath, f.home);
        QVERIFY(loc.ok());
        auto db = Database::openInfoBase(loc.value());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        // The second user is written straight into the base, so the password has to be hashed
        // here.
        Record user(&Schema::users());
        user.setValue(Field::uname, u"MROSSI"_s);
        user.setValue(Field::luname, u"MARIO ROSSI"_s);
        user.setValue(Field::uprofile, u"UTENTE OPERATIVO"_s);
        user.setValue(Field::upass, PasswordHash::hash(u"segreto"_s));
        user.setValue(Field::urights, u"101100"_s); // no right to modify
        // The two dates run from 2000 to 2099, so that the day of the test falls between them.
        user.setValue(Field::vdal, QDate(2000, 1, 1));
        user.setValue(Field::val, QDate(2099, 12, 31));
        QVERIFY(db.value()->insert(user).ok());
        f.admin = { u"--user"_s, u"AMMINISTRATORE"_s, u"--password-file"_s, adminPw };
        f.reader = { u"--user"_s, u"MROSSI"_s, u"--password-file"_s, readerPw };
        m_fixtures.emplace(backend, std::move(f));
    }
}

// Null when the backend has no base. The pointer stays good for the whole run, as nodes of a
// std::map do not move.
Fixture* TestCliOptions::fixture(const QString& backend)
{
    Fixture& f = m_fixtures.at(backend);
    return f.ib ? &f : nullptr;
}

void TestCliOptions::setsAsTheFormDoes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("words"); // after "options set"
    QTest::addColumn<bool>("asAdmin");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // the field's text afterwards; empty: left as it was
    for (const QString& b : TestInfoBase::backends()) {
        // Starts a row with the backend already in the first column; the caller streams the other
        // six in the order of addColumn, with exactly their types. The backend in the name keeps
        // the names apart, as in "a time that is none (sqlite)".
        auto row = [&](const char* sentence) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromUtf8(sentence) + u" ("_s + b + u')')) << b;
        };
        // The name comes as two arguments and is stored as one text, joined by a space.
        row("a name of several words") << QStringList { u"orga01"_s, u"Ospedale"_s, u"Civile"_s } << true << 0
                                       << u"Organizzazione/Azienda/Clinica: B (orga01): Ospedale Civile"_s
                                       << u"orga01"_s << u"Ospedale Civile"_s;
        // Shown and stored forms differ: "6,5" is printed as 6.50 but kept as 6.5.
        row("a value with a decimal comma keeps its two decimals")
            << QStringList { u"h_notg"_s, u"6,5"_s } << true << 0 << u"FESTIVO Notte Guardia (h_notg): 6.50"_s
            << u"h_notg"_s << u"6.5"_s;
        row("a value of nine integer digits is refused as the box refuses it")
            << QStringList { u"n_matg"_s, u"123456789"_s } << true << 1 << u"al massimo 8 cifre intere"_s << u"n_matg"_s
            << QString();
        row("a time is stored as HH:mm") << QStringList { u"tf_not01"_s, u"7.00"_s } << true << 0
                                         << u"ORARI B Notte alle (tf_not01): 07:00"_s << u"tf_not01"_s << u"07:00"_s;
        row("the night window of the month's hours")
            << QStringList { u"ti_fnot"_s, u"21:30"_s } << true << 0
            << u"Fascia notturna (Ore del Mese) dalle (ti_fnot): 21:30"_s << u"ti_fnot"_s << u"21:30"_s;
        row("a time that is none") << QStringList { u"ti_mat"_s, u"25:00"_s } << true << 1
                                   << u"indicare un'ora nella forma OO:MM"_s << u"ti_mat"_s << QString();
        row("the nights in a row take what the spin box takes")
            << QStringList { u"maxnotti"_s, u"32"_s } << true << 1 << u"da 1 a 31"_s << u"maxnotti"_s << QString();
        // Name and number may be mixed, in any order and with a loose comma: "malattia," is kind
        // 7, so 7 and 3 are stored as "3,7", lowest first.
        row("the kinds of absence by name or number")
            << QStringList { u"assenze"_s, u"malattia,"_s, u"3"_s } << true << 0
            << u"(assenze): Ferie Anno Precedente, Malattia"_s << u"assenze"_s << u"3,7"_s;
        // None is stored as "-" and not as an empty text, which in this table would mean
        // "unchanged".
        row("no kind of absence at all") << QStringList { u"assenze"_s, u"-"_s } << true << 0 << u"(assenze): -"_s
                                         << u"assenze"_s << u"-"_s;
        row("an unknown kind of absence") << QStringList { u"assenze"_s, u"Vacanza"_s } << true << 1
                                          << u"tipo di assenza sconosciuto: Vacanza"_s << u"assenze"_s << QString();
        row("the planner's switch") << QStringList { u"copriserv"_s, u"Sì"_s } << true << 0
                                    << u"PIANIFICATORE: Copri anche i Servizi (copriserv): sì"_s << u"copriserv"_s
                                    << u"1"_s;
        row("a switch is yes or no") << QStringList { u"copriserv"_s, u"forse"_s } << true << 1
                                     << u"indicare sì oppure no"_s << u"copriserv"_s << QString();
        row("the planner's threads") << QStringList { u"pianothr"_s, u"4"_s } << true << 0
                                     << u"Calcoli in parallelo (thread) (pianothr): 4"_s << u"pianothr"_s << u"4"_s;
        row("a weight takes what its spin box takes")
            << QStringList { u"peso_equil"_s, u"0"_s } << true << 1 << u"da 1 a 1000"_s << u"peso_equil"_s << QString();
        // An unknown field exits with 2, while a refused value or a missing right exits with 1.
        row("a field the form does not edit") << QStringList { u"baseid"_s, u"altro"_s } << true << 2
                                              << u"Campo sconosciuto: baseid"_s << u"baseid"_s << QString();
        row("without the right to modify the options are only shown")
            << QStringList { u"orga"_s, u"Altra"_s } << false << 1
            << u"l'utente MROSSI non ha il diritto \"Variazione Dati\""_s << u"orga"_s << QString();
    }
}

void TestCliOptions::setsAsTheFormDoes()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, words);
    QFETCH(bool, asAdmin);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    Fixture* f = fixture(backend);
    // Only a PostgreSQL that is absent and not required may be skipped; any other missing base is
    // a failure.
    if (!f) {
        if (backend == u"postgres" && !TestInfoBase::postgresRequired())
            QSKIP("PostgreSQL not available");
        QFAIL("no information base");
    }
    auto loc = Location::fromIbpath(f->ibpath, f->home);
    QVERIFY(loc.ok());
    auto before = Database::openInfoBase(loc.value());
    QVERIFY(before.ok());
    // Trimmed here and below, so padding around the stored text does not count as a change.
    const QString was = before.value()->selectAll(Table::gmemory).value().first().text(field).trimmed();
    // Lets go of this connection before the child process opens the same base to write.
    before.value().reset();

    const Run r = cli(f->home, QStringList { u"options"_s, u"set"_s } + words + (asAdmin ? f->admin : f->reader));
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
    // Both streams are searched together, as results and refusals share the one `said` column.
    QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));

    auto after = Database::openInfoBase(loc.value());
    QVERIFY(after.ok());
    const QString now = after.value()->selectAll(Table::gmemory).value().first().text(field).trimmed();
    // An empty `stored` asks for the old text, so a refused value must leave the field exactly as
    // it was.
    QCOMPARE(now, stored.isEmpty() ? was : stored);
}

// Runs on sqlite alone and as the reader. The sum at the end is 36 line ends, the heading and 35
// fields, so a field added to the list must be added there too, and none may spread over two
// lines.
void TestCliOptions::listsEveryFieldOfTheForm()
{
    Fixture* f = fixture(u"sqlite"_s);
    QVERIFY(f);
    // A reader may list them.
    const Run r = cli(f->home, QStringList { u"options"_s, u"list"_s, u"--format"_s, u"csv"_s } + f->reader);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.startsWith(u"Campo,Valore,Descrizione\n"_s));
    for (const QString& line : { u"orga,Clinica Sole,Organizzazione/Azienda/Clinica: A\n"_s,
             u"ti_not,20:00,ORARI A Notte dalle\n"_s,
             u"tf_fnot,06:00,Fascia notturna (Ore del Mese) alle\n"_s,
             u"maxnotti,3,Notti di fila al massimo (Verifica Turni)\n"_s,
             u"pianosec,10,PIANIFICATORE: Tempo massimo in secondi\n"_s,
             u"peso_desid,3,PIANIFICATORE: Peso di un desiderio\n"_s })
        QVERIFY2(r.out.contains(line), qPrintable(line + r.out));
    // Every field of the form, the shift values and times included: 2 names, 10 values, 12 times,
    // the nights, the night window, the kinds of absence, the planner's switch and five numbers and
    // who closes a month.
    QCOMPARE(r.out.count(u'\n'), 1 + 2 + 10 + 12 + 1 + 2 + 1 + 6 + 1);
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
