/*
 * Runs the command-line program as a separate process and checks three things: its exit code, its
 * text, and what it left in the infobase, which the tests open directly through the program's own
 * classes. One temporary home with one infobase is made before the tests and shared by them. The
 * tests assert exact row counts, so those that store workers delete them again, and the refused
 * commands must leave the table empty. Sheets for the import tests are written by a small Python
 * script, so the program reads a workbook it did not write itself.
 */
#include "access/Passwords.h"
#include "archives/WeeklyPattern.h"
#include "archives/WorkerLimits.h"
#include "common/LegacyFixture.h"
#include "common/TestInfoBase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one finished process left behind: its exit code and both output streams, decoded as UTF-8
// because the messages hold accented Italian letters.
struct Run
{
    int code;
    QString out;
    QString err;
};

// A spreadsheet written by python3-openpyxl from rows given as JSON; a text "date:YYYY-MM-DD" becomes
// a date cell, as a spreadsheet keeps a date typed into it.
bool writeXlsx(const QString& path, const QJsonArray& rows, QString* why)
{
    // With python's -c option sys.argv[0] is "-c" itself, so the path arrives as argv[1] and the
    // rows as argv[2]. The slice v[5:] drops the five characters of "date:" and leaves the ISO
    // date. JSON numbers stay numbers in the sheet, which the rows with a numeric Escludi or
    // Settimane rely on.
    const char* writer = R"(import datetime, json, sys
import openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = 'Turnisti'
def cell(v):
    if isinstance(v, str) and v.startswith('date:'):
        return datetime.date.fromisoformat(v[5:])
    return v
for row in json.loads(sys.argv[2]):
    sheet.append([cell(v) for v in row])
book.save(sys.argv[1])
)";
    return LegacyFixture::python({ QStringLiteral("-c"),
                                     QString::fromUtf8(writer),
                                     path,
                                     QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) },
        nullptr,
        why);
}

// The full heading row: three columns for the person, then seven days for each of the two
// organisations, 17 in all. Monday of the first organisation is therefore column 4, and a heading
// appended by a test lands in column 18; the expected messages name those positions.
QJsonArray header()
{
    // The first organisation goes by the name given to init in initTestCase, the second by its
    // letter, because init is given no name for it. Changing the name there means changing these
    // headings too.
    QJsonArray h { u"Cognome"_qs, u"Nome"_qs, u"Escludi"_qs };
    for (const char* d : { "Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica" })
        h.append(u"Clinica Uno "_qs + QString::fromUtf8(d));
    for (const char* d : { "Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica" })
        h.append(u"B "_qs + QString::fromUtf8(d));
    return h;
}

// One data row to go under header(): four given cells and 13 empty ones make the same 17 columns.
// Only the first organisation's Monday can carry a shift. The exclude cell is a QJsonValue so that
// a test can put a number there, including one out of range.
QJsonArray worker(const QString& surname, const QString& name, const QJsonValue& exclude, const QString& monday)
{
    QJsonArray r { surname, name, exclude, monday };
    for (int i = 0; i < 13; ++i)
        r.append(QString());
    return r;
}

} // namespace

// The slots share m_home and the two password files, so a slot that fails before its final deletes
// can make later row counts fail as well. Look at the first failure before the ones that follow
// it.
class TestCliRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Paths of the password files inside m_home, written in initTestCase: m_pw for the
    // administrator, m_limited for BRUNI.
    QString m_pw;
    QString m_limited;

    // Runs one command on the shared home and waits for it to end. The login options are appended
    // after the command's own arguments, and the password file follows from the user: the
    // administrator gets m_pw, while any other name gets m_limited, so a third user would need a
    // change here.
    Run cli(const QStringList& args, const QString& user = QStringLiteral("AMMINISTRATORE"))
    {
        QProcess p;
        p.start(QStringLiteral(BRIVO_CLI_PATH),
            QStringList { QStringLiteral("--home"), m_home.path() } + args
                + QStringList { QStringLiteral("--user"),
                    user,
                    QStringLiteral("--password-file"),
                    user == QLatin1String("AMMINISTRATORE") ? m_pw : m_limited });
        // Ends the child's standard input, so a command that tried to read from it would meet the
        // end of input instead of waiting until the time limit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {
            p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())
        };
    }

    // Opens a new connection to the infobase at each call and returns null when that fails. In an
    // expression such as readRotation(*base(), code) the temporary owner lives until the end of
    // the full statement, so the connection lasts for the call and is closed right after it,
    // before the next command runs.
    std::unique_ptr<Database> base()
    {
        auto loc = Location::fromIbpath(QDir(m_home.path()).filePath(QStringLiteral("ib")), m_home.path());
        // Open::Existing because init has already made the base; the tests look at what the
        // program created and do not create one of their own.
        auto db = Database::openInfoBase(loc.value(), Database::Open::Existing, QStringLiteral("test-reader"));
        return db ? std::move(db.value()) : nullptr;
    }

    // The stored workers in ascending order of codice. Tests rely on that order: after an import,
    // at(0) is the first data row and at(1) the second, since codes are given in row order. The
    // result is an empty vector if the base does not open.
    QVector<Record> workers()
    {
        auto db = base();
        return db ? db->selectAll(Table::employee, QStringLiteral("codice")).value() : QVector<Record>();
    }

private slots:
    // Qt Test calls this once before the other slots. It writes the password files, has the
    // program itself create the infobase, and then adds the second user directly to the users
    // table.
    void initTestCase()
    {
        m_pw = QDir(m_home.path()).filePath(QStringLiteral("pw.txt"));
        m_limited = QDir(m_home.path()).filePath(QStringLiteral("bruni.txt"));
        QFile f(m_pw);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Chiave-Di-Prova-1\n");
        // Closing flushes the text to disk, which must happen before the child process reads the
        // file.
        f.close();
        QFile g(m_limited);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("bruni1\n");
        g.close();
        QProcess p;
        // This does not go through cli(), which would append the login options: init creates the
        // infobase and takes the administrator's password from a file option of its own.
        p.start(QStringLiteral(BRIVO_CLI_PATH),
            { QStringLiteral("--home"),
                m_home.path(),
                QStringLiteral("init"),
                QStringLiteral("--infobase"),
                QDir(m_home.path()).filePath(QStringLiteral("ib")),
                QStringLiteral("--admin-password-file"),
                m_pw,
                QStringLiteral("--orga"),
                QStringLiteral("Clinica Uno") });
        p.waitForFinished(60000);
        QCOMPARE(p.exitCode(), 0);
        // A user who may only look: no insert, modify or delete.
        auto db = base();
        QVERIFY(db);
        Record r(&Schema::users());
        // The stamp is made from capitals while the file holds "bruni1" in small letters. The show
        // command that must succeed as BRUNI therefore also depends on letter case not mattering
        // at login.
        const Passwords::Stamp s = Passwords::make(QStringLiteral("BRUNI1"), QDateTime::currentDateTime());
        r.setValues({ { Field::uname, QStringLiteral("BRUNI") },
            { Field::uprofile, QStringLiteral("CONSULTAZIONE") },
            { Field::urights, QStringLiteral("000100           ") },
            { Field::sigla, QStringLiteral("BR") },
            { Field::val, QDate(2999, 12, 31) },
            { Field::upass, s.upass },
            { Field::udata, s.udata },
            { Field::utime, s.utime } });
        QVERIFY(db->insert(r));
    }

    // Follows one worker from add to delete, reading the stored record after each step. In
    // between, the read-only user tries the same changes.
    void addSetShowDelete()
    {
        // Values are typed in small letters on purpose: "f", "roma" and "mattino guardia" must be
        // stored as "F", "ROMA" and "Mattino Guardia". The text of week 2 has 14 parts split by
        // semicolons, seven days for each of two organisations, where "-" stands for no shift.
        Run r = cli({ QStringLiteral("employee"),
            QStringLiteral("add"),
            QStringLiteral("--cognome"),
            QStringLiteral("Gialli"),
            QStringLiteral("--nome"),
            QStringLiteral("Marta"),
            QStringLiteral("--sesso"),
            QStringLiteral("f"),
            QStringLiteral("--comune"),
            QStringLiteral("roma"),
            QStringLiteral("--wd01"),
            QStringLiteral("mattino guardia"),
            QStringLiteral("--settimane"),
            QStringLiteral("2"),
            QStringLiteral("--inizio"),
            QStringLiteral("04-01-2027"),
            QStringLiteral("--settimana2"),
            QStringLiteral("Notte Guardia;-;-;-;-;-;-;-;-;-;-;-;-;Pomeriggio Servizio") });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QVector<Record> all = workers();
        // Exactly one row, which holds only if the table was empty when this test began. The code
        // read from it is then compared with the one the program printed.
        QCOMPARE(all.size(), 1);
        const Record& w = all.first();
        const qint64 code = w.integer(Field::codice);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Turnista registrato con il codice %1.").arg(code));
        QCOMPARE(w.text(Field::sesso), QStringLiteral("F"));
        QCOMPARE(w.text(Field::comune), QStringLiteral("ROMA"));
        // Trimmed because the comparison is about the shift's name, not about blanks that may pad
        // the stored text.
        QCOMPARE(w.text(QStringLiteral("wd01")).trimmed(), QStringLiteral("Mattino Guardia"));
        // The first week lives in the worker's own wdNN fields, and later holds the weeks after
        // it, so week 2 is later.first(). Within a week index 0 is Monday at the first
        // organisation and index 13 is Sunday at the second, matching the first and last part of
        // the text typed above.
        auto cycle = WeeklyPattern::readRotation(*base(), code).value();
        QCOMPARE(cycle.weeks(), 2);
        QCOMPARE(cycle.start, QDate(2027, 1, 4));
        QCOMPARE(cycle.later.first().at(0).trimmed(), QStringLiteral("Notte Guardia"));
        QCOMPARE(cycle.later.first().at(13).trimmed(), QStringLiteral("Pomeriggio Servizio"));

        // The user who may only look is refused each change, and nothing moves.
        for (const QStringList& change :
            { QStringList { QStringLiteral("add"), QStringLiteral("--cognome"), QStringLiteral("X") },
                QStringList {
                    QStringLiteral("set"), QString::number(code), QStringLiteral("--nome"), QStringLiteral("Y") },
                QStringList { QStringLiteral("delete"), QString::number(code) } }) {
            // A refusal must give exit code 1 and some text on the error stream. On failure the
            // message shows which of the three changes was being tried.
            const Run refused = cli(QStringList { QStringLiteral("employee") } + change, QStringLiteral("BRUNI"));
            QCOMPARE(refused.code, 1);
            QVERIFY2(!refused.err.isEmpty(), qPrintable(change.join(u' ')));
        }
        // Checked after all three attempts: still one worker means neither the add nor the delete
        // went through, and the name "Marta" means the set did not.
        QCOMPARE(workers().size(), 1);
        QCOMPARE(workers().first().text(Field::tnome), QStringLiteral("Marta"));
        const Run shown = cli(
            { QStringLiteral("employee"), QStringLiteral("show"), QString::number(code) }, QStringLiteral("BRUNI"));
        QCOMPARE(shown.code, 0);
        QVERIFY2(shown.out.contains(QStringLiteral("Rotazione: 2 settimane dal 04-01-2027")), qPrintable(shown.out));
        // The second half of the 14 parts, indexes 7 to 13: six days without a shift, then
        // Sunday's.
        QVERIFY(shown.out.contains(QStringLiteral("Settimana 2 B: - | - | - | - | - | - | Pomeriggio Servizio")));

        // Gives only two fields. The surname is compared afterwards to show that set leaves alone
        // what it was not given. The postal code is compared as text because "00100" would lose
        // its zeros as a number.
        r = cli({ QStringLiteral("employee"),
            QStringLiteral("set"),
            QString::number(code),
            QStringLiteral("--cap"),
            QStringLiteral("00100"),
            QStringLiteral("--escludi"),
            QStringLiteral("1") });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(workers().first().text(Field::cap), QStringLiteral("00100"));
        QCOMPARE(workers().first().integer(Field::escludi), 1);
        QCOMPARE(workers().first().text(Field::tcognome), QStringLiteral("Gialli"));

        r = cli({ QStringLiteral("employee"), QStringLiteral("delete"), QString::number(code) });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(workers().isEmpty());
        // The two-week rotation must go together with the worker. Reading a code that has no
        // rotation gives a cycle of one week, so weeks() drops from 2 to 1.
        QVERIFY(WeeklyPattern::readRotation(*base(), code).value().weeks() == 1);
        QCOMPARE(cli({ QStringLiteral("employee"), QStringLiteral("show"), QString::number(code) }).code, 1);
    }

    // Each row holds options added to an otherwise valid add command, and the start of the message
    // expected. Some messages are cut short here because the check compares only the beginning.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("cap") << QStringList { QStringLiteral("--cap"), QStringLiteral("12a") }
                             << QStringLiteral("--cap: \"12a\" non è un CAP di sole cifre.");
        QTest::newRow("sex") << QStringList { QStringLiteral("--sesso"), QStringLiteral("X") }
                             << QStringLiteral("--sesso: \"X\" non è M o F.");
        QTest::newRow("shift") << QStringList { QStringLiteral("--wd105"), QStringLiteral("Mattina") }
                               << QStringLiteral("--wd105: \"Mattina\" non è un turno");
        QTest::newRow("province") << QStringList { QStringLiteral("--prov"), QStringLiteral("ROM") }
                                  << QStringLiteral("--prov: il testo supera 2 caratteri.");
        QTest::newRow("weeks") << QStringList { QStringLiteral("--settimane"), QStringLiteral("9") }
                               << QStringLiteral("--settimane: da 1 a 8.");
        // Two parts where a week needs 14: the week count of 2 is valid, so the refusal comes from
        // the length of the text alone.
        QTest::newRow("week texts") << QStringList {
            QStringLiteral("--settimane"), QStringLiteral("2"), QStringLiteral("--settimana2"), QStringLiteral("-;-")
        } << QStringLiteral("--settimana2: una settimana ha 14 turni");
        QTest::newRow("limit") << QStringList { QStringLiteral("--max-notti"), QStringLiteral("tre") }
                               << QStringLiteral("--max-notti: \"tre\" non è un numero da 0 a 99 (0 = nessun limite).");
        QTest::newRow("organisation") << QStringList { QStringLiteral("--organizzazioni"), QStringLiteral("A,C") }
                                      << QStringLiteral("--organizzazioni: \"C\" non è un'organizzazione (A o B).");
        QTest::newRow("slot") << QStringList { QStringLiteral("--turni-ammessi"), QStringLiteral("Notte Guardia,4") }
                              << QStringLiteral("--turni-ammessi: \"4\" non è un turno della scheda");
        // The text itself is well formed, with 14 parts. It is refused because no --settimane is
        // given, so the rotation has one week and there is no week 3 to fill.
        QTest::newRow("week not in cycle")
            << QStringList { QStringLiteral("--settimana3"), QStringLiteral("-;-;-;-;-;-;-;-;-;-;-;-;-;-") }
            << QStringLiteral("La rotazione ha 1 settimane: la settimana 3 non c'è.");
    }

    void badValuesAreRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = cli(
            QStringList {
                QStringLiteral("employee"), QStringLiteral("add"), QStringLiteral("--cognome"), QStringLiteral("Neri") }
            + args);
        // Exit code 1, the message at the very start of the error stream, and no worker stored:
        // the valid surname must not be saved when another option is bad.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        QVERIFY(workers().isEmpty());
    }

    // Stores limits with add, changes some of them with set, reads them back with show, and checks
    // that they vanish with the worker.
    void limitsFromTheCommandLine()
    {
        Run r = cli({ QStringLiteral("employee"),
            QStringLiteral("add"),
            QStringLiteral("--cognome"),
            QStringLiteral("Verdi"),
            QStringLiteral("--max-turni"),
            QStringLiteral("18"),
            QStringLiteral("--organizzazioni"),
            QStringLiteral("clinica uno"),
            QStringLiteral("--turni-ammessi"),
            QStringLiteral("Mattino Guardia; 7") });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const qint64 code = workers().first().integer(Field::codice);
        // Limits not named in the command keep the default of a new WorkerLimit. Comparing whole
        // objects therefore also proves that add did not touch maxNights.
        WorkerLimit expected;
        expected.codice = code;
        expected.maxShifts = 18;
        // The flags stand for the first and the second organisation. "clinica uno" matches the
        // first by name, whatever the case of its letters.
        expected.organisations = { true, false };
        // The list mixes a name and a number: "Mattino Guardia" becomes column 1, and "7" is taken
        // as a column number directly. Blanks after the semicolon do not matter.
        expected.columns = { 1, 7 };
        QCOMPARE(WorkerLimits::read(*base(), code).value(), expected);

        // set changes only the limits it is given; show prints them as the registry names them.
        r = cli({ QStringLiteral("employee"),
            QStringLiteral("set"),
            QString::number(code),
            QStringLiteral("--max-notti"),
            QStringLiteral("3"),
            QStringLiteral("--turni-ammessi"),
            QString() });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        expected.maxNights = 3;
        // The argument given with --turni-ammessi lifts the restriction to columns 1 and 7. The 18
        // shifts and the single organisation were not named in the command, so they stay in
        // expected unchanged.
        expected.columns = WorkerLimit::everyColumn();
        QCOMPARE(WorkerLimits::read(*base(), code).value(), expected);
        const Run shown = cli({ QStringLiteral("employee"), QStringLiteral("show"), QString::number(code) });
        // One joined text, so the four lines must be printed next to each other and in this order.
        // With every column allowed, the five shift names are listed in full.
        QVERIFY2(shown.out.contains(QStringLiteral("Turni al Mese al massimo: 18\n"
                                                   "Notti al Mese al massimo: 3\n"
                                                   "Organizzazioni ammesse: Clinica Uno\n"
                                                   "Turni ammessi: Mattino Guardia, Pomeriggio Guardia, Notte Guardia, "
                                                   "Mattino Servizio, Pomeriggio Servizio\n")),
            qPrintable(shown.out));
        QCOMPARE(cli({ QStringLiteral("employee"), QStringLiteral("delete"), QString::number(code) }).code, 0);
        // Deleting the worker must also remove the row of limits; otherwise it would remain under
        // a code that no longer exists.
        QCOMPARE(base()->count(Table::worker_limit).value(), 0);
    }

    // The rotation and the limits come in with the worker, under the headers the registry shows.
    void importsRotationAndLimits()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turnisti.xlsx"));
        QString why;
        // The headings are a selection in which single days of weeks 1, 2 and 3 appear, and the
        // other days are left out. An import must therefore place a cell by its heading and not by
        // its position.
        const QJsonArray head { u"Cognome"_qs,
            u"Nome"_qs,
            u"Settimane"_qs,
            u"dal lunedì"_qs,
            u"Clinica Uno Lunedì"_qs,
            u"Settimana 2 Clinica Uno Lunedì"_qs,
            u"Settimana 3 B Domenica"_qs,
            u"Turni al Mese al massimo"_qs,
            u"Notti al Mese al massimo"_qs,
            u"Organizzazioni ammesse"_qs,
            u"Turni ammessi"_qs };
        // Settimane, shifts and nights are numbers, the start is an ISO text, and week 3 fills
        // only Sunday of organisation B. The list "1,2,3" names the allowed shifts by column
        // number.
        const QJsonArray rossi { u"Rossi"_qs,
            u"Ada"_qs,
            3,
            u"2027-01-04"_qs,
            u"Mattino Guardia"_qs,
            u"Notte Guardia"_qs,
            u"pomeriggio servizio"_qs,
            20,
            4,
            u"B"_qs,
            u"1,2,3"_qs };
        // No Settimane: the last week the row fills says how many.
        const QJsonArray neri { u"Neri"_qs,
            u"Ugo"_qs,
            QString(),
            u"date:2027-01-11"_qs,
            QString(),
            u"Mattino Guardia"_qs,
            QString(),
            QString(),
            QString(),
            QString(),
            QString() };
        // Rossi is row 2 and Neri row 3, because the heading counts as row 1 in the messages. Neri
        // has no week count, but his shift under "Settimana 2" gives a rotation of 2 weeks, and
        // his start is a real date cell.
        QVERIFY2(writeXlsx(file, { head, rossi, neri }, &why), qPrintable(why));
        const Run tried
            = cli({ QStringLiteral("employee"), QStringLiteral("import"), file, QStringLiteral("--dry-run") });
        QVERIFY2(tried.out.contains(
                     QStringLiteral("riga 2: Rossi Ada (rotazione di 3 settimane dal 04-01-2027; al "
                                    "massimo 20 turni; al massimo 4 notti; solo Organizzazione B; turni: Mattino "
                                    "Guardia, Pomeriggio Guardia, Notte Guardia)\n"
                                    "riga 3: Neri Ugo (rotazione di 2 settimane dal 11-01-2027)\n")),
            qPrintable(tried.out));
        // The same file again without --dry-run. It can be stored only if the trial stored
        // nothing, since names already in the registry are refused.
        const Run r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QVector<Record> all = workers();
        QCOMPARE(all.size(), 2);
        const qint64 first = all.at(0).integer(Field::codice);
        QCOMPARE(all.at(0).text(QStringLiteral("wd01")).trimmed(), QStringLiteral("Mattino Guardia"));
        const auto cycle = WeeklyPattern::readRotation(*base(), first).value();
        QCOMPARE(cycle.weeks(), 3);
        QCOMPARE(cycle.start, QDate(2027, 1, 4));
        // later.at(0) is week 2 and later.at(1) is week 3. The two cells checked are the ends of a
        // week: index 0 for Monday at A and index 13 for Sunday at B.
        QCOMPARE(cycle.later.at(0)[0].trimmed(), QStringLiteral("Notte Guardia"));
        QCOMPARE(cycle.later.at(1)[13].trimmed(), QStringLiteral("Pomeriggio Servizio"));
        WorkerLimit limit;
        limit.codice = first;
        limit.maxShifts = 20;
        limit.maxNights = 4;
        limit.organisations = { false, true };
        limit.columns = { 1, 2, 3 };
        QCOMPARE(WorkerLimits::read(*base(), first).value(), limit);
        // Codes follow the order of the rows, so Neri has the code after Rossi's.
        const auto second = WeeklyPattern::readRotation(*base(), first + 1).value();
        QCOMPARE(second.weeks(), 2);
        QCOMPARE(second.start, QDate(2027, 1, 11));
        // Empty cells under the limit headings mean no limit at all, not a limit of zero.
        QVERIFY(WorkerLimits::read(*base(), first + 1)->isFree());
        // Leaves the table empty for the next test, and checks that workers with a rotation and
        // limits can be deleted.
        for (const Record& w : all)
            QCOMPARE(
                cli({ QStringLiteral("employee"), QStringLiteral("delete"), QString::number(w.integer(Field::codice)) })
                    .code,
                0);
    }

    // A row the base will not take, after two it took: the import is one write, and none is stored.
    void importIsOneWrite()
    {
        {
            // The trigger is stored in the database, so it also acts on the program's own
            // connection. The block closes the connection made here before the command runs.
            auto db = base();
            QSqlQuery q(db->sql());
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER no_rosa BEFORE INSERT ON employee WHEN NEW.tcognome = "
                                           "'Rosa' BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")),
                qPrintable(q.lastError().text()));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turnisti.xlsx"));
        QString why;
        QVERIFY2(writeXlsx(file,
                     { QJsonArray { u"Cognome"_qs, u"Nome"_qs, u"Notti al Mese al massimo"_qs },
                         QJsonArray { u"Bianchi"_qs, u"Anna"_qs, 2 },
                         QJsonArray { u"Verdi"_qs, u"Lia"_qs, 3 },
                         QJsonArray { u"Rosa"_qs, u"Ada"_qs, 4 } },
                     &why),
            qPrintable(why));
        // Bianchi and Verdi are accepted first and Rosa, the third, is rejected by the trigger.
        // The result is only kept here and judged further down.
        const Run r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        {
            // The trigger is dropped before the results are compared: a failed comparison returns
            // from the function at once and would leave the trigger in the base the other tests
            // use.
            auto db = base();
            QSqlQuery q(db->sql());
            QVERIFY(q.exec(QStringLiteral("DROP TRIGGER no_rosa")));
        }
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("nessun turnista importato")), qPrintable(r.err));
        QVERIFY(workers().isEmpty());
        // The limits of the two accepted rows must be rolled back too, not only the workers.
        QCOMPARE(base()->count(Table::worker_limit).value(), 0);
    }

    // Imports one sheet three times: as a trial that stores nothing, for real, and once more when
    // the names already exist.
    void importsASpreadsheet()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turnisti.xlsx"));
        QString why;
        QVERIFY2(writeXlsx(file,
                     { header(),
                         worker(u"Bianchi"_qs, u"Anna"_qs, 0, u"Mattino Guardia"_qs),
                         worker(u"Esposito"_qs, u"Nicolò"_qs, 1, u"notte guardia"_qs) },
                     &why),
            qPrintable(why));
        Run r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file, QStringLiteral("--dry-run") });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("riga 3: Esposito Nicolò")), qPrintable(r.out));
        QVERIFY(workers().isEmpty());

        r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QVector<Record> all = workers();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(1).text(Field::tnome), QStringLiteral("Nicolò"));
        QCOMPARE(all.at(1).integer(Field::escludi), 1);
        // Consecutive codes in the order of the sheet's rows; Esposito's other values are read
        // from at(1) on that basis.
        QCOMPARE(all.at(1).integer(Field::codice), all.at(0).integer(Field::codice) + 1);
        QCOMPARE(all.at(1).text(QStringLiteral("wd01")).trimmed(), QStringLiteral("Notte Guardia"));

        // The same sheet again: the names are taken, and nothing is stored.
        r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("riga 2: Bianchi Anna è già nell'archivio dei turnisti.")),
            qPrintable(r.err));
        QCOMPARE(workers().size(), 2);
        for (const Record& w : all)
            QCOMPARE(
                cli({ QStringLiteral("employee"), QStringLiteral("delete"), QString::number(w.integer(Field::codice)) })
                    .code,
                0);
    }

    // Whole sheets, each with one thing wrong, and the message that names its place. Rows and
    // columns are counted from 1 and the heading is row 1, so the first worker is row 2.
    void badSheetsAreRefused_data()
    {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QString>("message");
        QJsonArray unknown = header();
        unknown.append(u"Reparto"_qs);
        QTest::newRow("unknown header") << QJsonArray { unknown, worker(u"Neri"_qs, u"Ugo"_qs, 0, QString()) }
                                        << QStringLiteral("riga 1, colonna 18: intestazione sconosciuta \"Reparto\".");
        // The bad shift is in the second worker, so the row before it is valid and must still not
        // be stored.
        QTest::newRow("bad shift") << QJsonArray {
            header(), worker(u"Neri"_qs, u"Ugo"_qs, 0, QString()), worker(u"Rosa"_qs, u"Ada"_qs, 0, u"Mattina"_qs)
        } << QStringLiteral("riga 3, colonna 4 (Clinica Uno Lunedì): \"Mattina\" non è un turno");
        QTest::newRow("bad flag") << QJsonArray { header(), worker(u"Neri"_qs, u"Ugo"_qs, 7, QString()) }
                                  << QStringLiteral("riga 2, colonna 3 (Escludi): \"7\" non è 0 o 1.");
        // The base is empty here, so the clash is between two rows of the same sheet. "NERI ugo"
        // counts as the same person as "Neri Ugo", and the message is the one used for a name
        // already stored.
        QTest::newRow("twice") << QJsonArray {
            header(), worker(u"Neri"_qs, u"Ugo"_qs, 0, QString()), worker(u"NERI"_qs, u"ugo"_qs, 0, QString())
        } << QStringLiteral("riga 3: NERI ugo è già nell'archivio dei turnisti.");
        // A short heading for rotation errors: column 4 is the start, column 5 a day of week 3,
        // and column 6 the allowed shifts.
        const QJsonArray cycleHead { u"Cognome"_qs,
            u"Nome"_qs,
            u"Settimane"_qs,
            u"dal lunedì"_qs,
            u"Settimana 3 A Lunedì"_qs,
            u"Turni ammessi"_qs };
        // Two weeks are declared and the row fills week 3. An explicit count is not stretched to
        // fit the cells, unlike an empty one.
        QTest::newRow("week past the cycle")
            << QJsonArray { cycleHead, QJsonArray { u"Neri"_qs, u"Ugo"_qs, 2, u"04-01-2027"_qs, u"Notte Guardia"_qs } }
            << QStringLiteral("riga 2, colonna 5 (Settimana 3 A Lunedì): la rotazione ha 2 settimane.");
        QTest::newRow("cycle without its Monday")
            << QJsonArray { cycleHead, QJsonArray { u"Neri"_qs, u"Ugo"_qs, 3, QString(), u"Notte Guardia"_qs } }
            << QStringLiteral("riga 2: una rotazione di 3 settimane vuole il lunedì d'inizio");
        // 4 January 2027 is a Monday, so the 5th is a Tuesday. The row is shorter than the
        // heading, so its missing cells count as empty.
        QTest::newRow("start not a Monday")
            << QJsonArray { cycleHead, QJsonArray { u"Neri"_qs, u"Ugo"_qs, 3, u"05-01-2027"_qs } }
            << QStringLiteral("riga 2, colonna 4 (dal lunedì): il 05-01-2027 non è un lunedì.");
        QTest::newRow("bad slot") << QJsonArray {
            cycleHead, QJsonArray { u"Neri"_qs, u"Ugo"_qs, 1, QString(), QString(), u"Sera"_qs }
        } << QStringLiteral("riga 2, colonna 6 (Turni ammessi): \"Sera\" non è un turno della scheda");
        // A rotation has at most 8 weeks, so a heading for week 9 is not recognised and the fault
        // is reported on row 1.
        QTest::newRow("unknown week header")
            << QJsonArray { QJsonArray { u"Cognome"_qs, u"Nome"_qs, u"Settimana 9 A Lunedì"_qs },
                   QJsonArray { u"Neri"_qs, u"Ugo"_qs, QString() } }
            << QStringLiteral("riga 1, colonna 3: intestazione sconosciuta \"Settimana 9 A Lunedì\".");
        QTest::newRow("no surname") << QJsonArray { QJsonArray { u"Nome"_qs }, QJsonArray { u"Ugo"_qs } }
                                    << QStringLiteral("riga 1: manca la colonna Cognome.");
    }

    void badSheetsAreRefused()
    {
        QFETCH(QJsonArray, rows);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turnisti.xlsx"));
        QString why;
        QVERIFY2(writeXlsx(file, rows, &why), qPrintable(why));
        const Run r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        QCOMPARE(r.code, 1);
        // Unlike the check for add, the message may stand anywhere in the error stream.
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(workers().isEmpty());
    }

    // A CSV for Italian spreadsheets: semicolons, a mark at the start, quoted texts.
    void importsACsv()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turnisti.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The literal is split after the three bytes of the mark: a hexadecimal escape takes as
        // many hex digits as follow, so "\xBFCognome" would absorb the C. The quoted note contains
        // a semicolon, which must not split the field, and the empty Escludi cell must be
        // accepted.
        f.write("\xEF\xBB\xBF"
                "Cognome;Nome;Escludi;wd07;Annotazioni\r\n\"D'Amico\";Lia;;Pomeriggio Guardia;\"una; due\"\r\n");
        f.close();
        const Run r = cli({ QStringLiteral("employee"), QStringLiteral("import"), file });
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QVector<Record> all = workers();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().text(Field::tcognome), QStringLiteral("D'Amico"));
        QCOMPARE(all.first().text(QStringLiteral("wd07")).trimmed(), QStringLiteral("Pomeriggio Guardia"));
        QCOMPARE(all.first().text(Field::annota), QStringLiteral("una; due"));
        QCOMPARE(cli({ QStringLiteral("employee"),
                         QStringLiteral("delete"),
                         QString::number(all.first().integer(Field::codice)) })
                     .code,
            0);
    }
};

// The GUI-less main needs no display. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliRegistry)
#include "tst_cli_registry.moc"
