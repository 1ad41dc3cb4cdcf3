/*
 * Runs the command-line program as a child process against a real infobase, once per backend, and
 * checks the calendars and PDFs it writes for one worker or a whole month. A single setup step has
 * the program's own init create each base, then adds cards, workers, a holiday and a leave
 * straight through the database layer. The tests share that data and only export or print from it.
 * The texts they expect follow from the names, dates and times stored there, so a change on one
 * side needs the same change on the other.
 */
#include "common/CliRun.h"
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"
#include "roster/CardStore.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One backend's prepared state. A null ib means the backend could not be had, and why then holds
// the reason. Owning ib through a unique_ptr makes the struct move-only.
struct Fixture
{
    std::unique_ptr<TestInfoBase> ib;
    QString home;
    QString why;
};

// The -layout option keeps the cells of a table row on one line and the final dash sends the text
// to standard output. If pdftotext cannot start the result is empty, so a row's expected texts are
// reported as missing.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Opened without the Text flag, so carriage returns survive; the UID pattern further down relies
// on them. A file that cannot be opened reads as empty.
QString readText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// April 2026 (Easter Monday the 6th in the archive) and May 2026: worker 1 ROSSI Mario works on
// both pages, worker 2 BIANCHI Luca once. Organisation B's night starts at 21:00. ROSSI is on leave
// from 7 to 9 April, though the card still names him on the 7th.
bool fill(Database& db)
{
    Cursor g(db, u"gmemory"_s);
    if (!g.open().ok())
        return false;
    // These two times belong to organisation B's nights: the one of 7 April must come out as 21:00
    // on the 7th to 07:00 on the 8th.
    g.first();
    g.setValue(u"ti_not01"_s, u"21:00"_s);
    g.setValue(u"tf_not01"_s, u"07:00"_s);
    if (!g.commit().ok())
        return false;

    Record holiday(&Schema::lmh());
    holiday.setValue(u"hdate"_s, QDate(2026, 4, 6));
    holiday.setValue(u"hdesc"_s, u"Lunedì dell'Angelo"_s);
    if (!db.insert(holiday).ok())
        return false;

    Cursor cards(db, u"monthcrd"_s);
    if (!cards.open(u"v1"_s).ok())
        return false;
    // Both months get the same three entries, the first index being the day. ROSSI has the 6th in
    // one grid and the 7th in the other, BIANCHI the 7th, so each card yields three events, two of
    // them ROSSI's.
    for (int month : { 4, 5 }) {
        DayArray wt;
        DayArray wtk;
        wt.setText(6, 1, u"ROSSI Mario"_s);
        // Lower case on purpose of the data: worker 1's output must still include this shift,
        // while the month's calendar shows the name as the card spells it.
        wtk.setText(7, 3, u"rossi mario"_s);
        wt.setText(7, 2, u"BIANCHI Luca"_s);
        cards.append();
        cards.setValue(u"anno"_s, 2026);
        cards.setValue(u"mese"_s, month);
        cards.setValue(u"howmany"_s, 3);
        // Both grids go into the record just appended, so this has to follow append() and come
        // before the commit below.
        CardStore::RecordData(cards, wt, wtk);
    }
    if (!cards.commit().ok())
        return false;

    const std::pair<const char*, const char*> workers[] = { { "ROSSI", "Mario" }, { "BIANCHI", "Luca" } };
    // Codes are given in list order, ROSSI 1 and BIANCHI 2. The rows pass 1 as the known worker
    // and 9 as one that does not exist.
    int code = 0;
    for (const auto& [surname, name] : workers) {
        Record worker(&Schema::employee());
        worker.setValue(u"codice"_s, ++code);
        worker.setValue(u"tcognome"_s, QString::fromLatin1(surname));
        worker.setValue(u"tnome"_s, QString::fromLatin1(name));
        if (!db.insert(worker).ok())
            return false;
    }
    // The leave overlaps the night of the 7th and also covers the 8th and 9th, where the card has
    // no shift for him, so a print has to show both an absence on a working day and days of
    // absence alone.
    Record leave(&Schema::absence());
    leave.setValue(u"codice"_s, 1);
    leave.setValue(u"dal"_s, QDate(2026, 4, 7));
    leave.setValue(u"al"_s, QDate(2026, 4, 9));
    leave.setValue(u"tipo"_s, u"Ferie Anno Corrente"_s);
    return db.insert(leave).ok();
}

} // namespace

// Qt Test calls initTestCase once before the other slots and runs each test once per row of its
// _data slot.
class TestCliWorker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runsTheCommand_data();
    void runsTheCommand();
    void reExportKeepsTheUids_data();
    void reExportKeepsTheUids();

private:
    // Null when the backend could not be had. The pointer stays valid through the tests, since the
    // map is filled only in initTestCase and its nodes do not move.
    const Fixture* fixture(const QString& backend);
    std::map<QString, Fixture> m_fixtures;
};

// Prepares every backend in a fixed order: password file, init, then fill on the base init made. A
// failed check here ends the setup and Qt Test then runs none of the tests, whereas an unavailable
// backend is only recorded, leaving each test to skip or fail.
void TestCliWorker::initTestCase()
{
    for (const QString& backend : TestInfoBase::backends()) {
        Fixture f;
        f.ib = TestInfoBase::create(backend, &f.why);
        if (!f.ib) {
            // Stored even without an infobase, so that the lookup by backend name succeeds and the
            // reason can be shown.
            m_fixtures.emplace(backend, std::move(f));
            continue;
        }
        f.home = QDir(f.ib->programFolder()).filePath(u"home"_s);
        QVERIFY(QDir().mkpath(f.home));
        QString ibpath = QDir(f.ib->programFolder()).filePath(u"base"_s);
        if (backend == u"postgres") {
            // init makes the base itself: it gets the server's database empty.
            ibpath = f.ib->ibpath();
            auto db = f.ib->connect();
            QVERIFY(db);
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
                // IF EXISTS lets a name pass that is absent or was already dropped, and CASCADE
                // removes dependent constraints, so the order of the list does not matter.
                QVERIFY2(q.exec(u"DROP TABLE IF EXISTS %1 CASCADE"_s.arg(Database::quoted(t))),
                    qPrintable(q.lastError().text()));
            }
        }
        // The file stays in the home folder because every later run logs in with it.
        QFile pw(QDir(f.home).filePath(u"admin.pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly) && pw.write("chiave1\n") > 0);
        // Closing flushes the password to disk before the child process reads it.
        pw.close();
        // The two organisation names given here come back in the expected output: Clinica Sole
        // with the shift of the 6th, Ospedale Civile with the night of the 7th.
        const CliRun init = runCliAt(f.home,
            { u"init"_s,
                u"--infobase"_s,
                ibpath,
                u"--admin-password-file"_s,
                pw.fileName(),
                u"--orga"_s,
                u"Clinica Sole"_s,
                u"--orga01"_s,
                u"Ospedale Civile"_s });
        QVERIFY2(init.code == 0, qPrintable(init.err));
        auto loc = Location::fromIbpath(ibpath, f.home);
        QVERIFY(loc.ok());
        auto db = Database::openInfoBase(loc.value());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        // Has to come after init, because fill edits the first gmemory record instead of adding
        // one.
        QVERIFY(fill(*db.value()));
        m_fixtures.emplace(backend, std::move(f));
    }
}

const Fixture* TestCliWorker::fixture(const QString& backend)
{
    const Fixture& f = m_fixtures.at(backend);
    return f.ib ? &f : nullptr;
}

// A macro because QSKIP and QFAIL return from the function they are written in; inside a helper
// they would leave only the helper. A missing postgres skips the test unless it is required, and
// any other missing backend fails it.
#define FETCH_FIXTURE(f, backend)                                                                                      \
    const Fixture* f = fixture(backend);                                                                               \
    if (!f) {                                                                                                          \
        if (backend == u"postgres" && !TestInfoBase::postgresRequired())                                               \
            QSKIP(qPrintable(m_fixtures.at(backend).why));                                                             \
        QFAIL(qPrintable(m_fixtures.at(backend).why));                                                                 \
    }

void TestCliWorker::runsTheCommand_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args"); // {out}: the output file
    QTest::addColumn<QString>("file"); // written by the command (checked instead of stdout); empty: none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    for (const QString& b : TestInfoBase::backends()) {
        // Starts a row with the backend already streamed in, so each use below supplies the five
        // remaining columns in order: args, file, exitCode, present, absent. The backend in the
        // row's name keeps names distinct between backends.
        auto row = [&](const char* sentence) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromUtf8(sentence) + u" ("_s + b + u')')) << b;
        };
        row("a worker's calendar holds their shifts on both pages with the times of the options")
            << QStringList { u"export"_s,
                   u"ical"_s,
                   u"2026"_s,
                   u"4"_s,
                   u"--worker"_s,
                   u"1"_s,
                   u"--output"_s,
                   u"{out}"_s }
            << u"rossi.ics"_s << 0
            << QStringList { u"SUMMARY:Mattino Guardia - Clinica Sole"_s,
                   u"DTSTART;TZID=Europe/Rome:20260406T080000"_s,
                   u"SUMMARY:Notte Guardia - Ospedale Civile"_s,
                   u"DTSTART;TZID=Europe/Rome:20260407T210000"_s,
                   u"DTEND;TZID=Europe/Rome:20260408T070000"_s,
                   u"TZID:Europe/Rome"_s,
                   u"SEQUENCE:3"_s,
                   u"UID:20260406-A-MG-"_s }
            << QStringList { u"BIANCHI"_s };
        // Without --worker nobody is filtered out, and both spellings of ROSSI's name appear as
        // the card has them.
        row("the month's calendar holds every worker")
            << QStringList { u"export"_s, u"ical"_s, u"2026"_s, u"4"_s, u"--output"_s, u"{out}"_s } << u"all.ics"_s << 0
            << QStringList { u"Turnista: BIANCHI Luca"_s, u"Turnista: ROSSI Mario"_s, u"Turnista: rossi mario"_s }
            << QStringList();
        // Exit code 1 stands for a well-formed request that finds no data, 2 for arguments that
        // are wrong in themselves. Here 9 is a valid number that no worker carries.
        row("a worker code nobody has is refused") << QStringList { u"export"_s,
            u"ical"_s,
            u"2026"_s,
            u"4"_s,
            u"--worker"_s,
            u"9"_s,
            u"--output"_s,
            u"{out}"_s } << u"none.ics"_s << 1 << QStringList { u"Nessun turnista con codice 9."_s }
                                                   << QStringList();
        row("a month without a card is refused")
            << QStringList { u"export"_s, u"ical"_s, u"2026"_s, u"6"_s, u"--output"_s, u"{out}"_s } << u"june.ics"_s
            << 1 << QStringList { u"Nessuna scheda di lavoro per Giugno 2026."_s } << QStringList();
        row("a worker code that is no number is a wrong usage") << QStringList { u"export"_s,
            u"ical"_s,
            u"2026"_s,
            u"4"_s,
            u"--worker"_s,
            u"rossi"_s,
            u"--output"_s,
            u"{out}"_s } << u"bad.ics"_s << 2 << QStringList { u"Codice del turnista non valido: rossi"_s }
                                                                << QStringList();
        // The total counts the morning of the 6th and the night of the 7th, the latter even though
        // he is on leave that day. The one holiday shift is the 6th, the date fill stores as a
        // holiday.
        row("a worker's month prints their shifts of both pages with weekday, times and holidays")
            << QStringList { u"print"_s, u"worker"_s, u"1"_s, u"2026"_s, u"4"_s, u"--output"_s, u"{out}"_s }
            << u"rossi.pdf"_s << 0
            << QStringList { u"Turni del Turnista"_s,
                   u"ROSSI Mario - Aprile 2026"_s,
                   u"06-04-2026"_s,
                   u"Lunedì"_s,
                   u"Clinica Sole"_s,
                   u"08:00-14:00"_s,
                   u"sì"_s,
                   u"07-04-2026"_s,
                   u"Ospedale Civile"_s,
                   u"Notte Guardia"_s,
                   u"21:00-07:00"_s,
                   u"ASSENTE: Ferie"_s,
                   u"08-04-2026"_s,
                   u"09-04-2026"_s,
                   u"Assenza"_s,
                   u"2 turni: 1 di mattino, 0 di pomeriggio, 1 di notte; 1 in giorni festivi."_s,
                   u"Assenze: Ferie Anno Corrente dal 07-04-2026 al 09-04-2026."_s }
            << QStringList { u"BIANCHI"_s, u"Pomeriggio Guardia"_s };
        // Two shifts on each of two cards make four. April and May have cards, so the list of
        // missing months jumps from Marzo to Giugno; the expected text ends there and later months
        // are not compared.
        row("a worker's year gathers every card and names the months without one")
            << QStringList { u"print"_s, u"worker"_s, u"1"_s, u"2026"_s, u"--output"_s, u"{out}"_s } << u"year.pdf"_s
            << 0
            << QStringList { u"ROSSI Mario - Anno 2026"_s,
                   u"Aprile 2026"_s,
                   u"Maggio 2026"_s,
                   u"07-05-2026"_s,
                   u"4 turni"_s,
                   u"Mesi senza scheda di lavoro: Gennaio, Febbraio, Marzo, Giugno"_s }
            << QStringList { u"BIANCHI"_s };
        row("a worker's print with a code that is no number is a wrong usage")
            << QStringList { u"print"_s, u"worker"_s, u"R1"_s, u"2026"_s, u"4"_s, u"--output"_s, u"{out}"_s }
            << u"bad.pdf"_s << 2 << QStringList { u"Codice del turnista non valido: R1"_s } << QStringList();
        row("the calendar without an output file is a wrong usage")
            << QStringList { u"export"_s, u"ical"_s, u"2026"_s, u"4"_s } << QString() << 2
            << QStringList { u"--output FILE.ics"_s } << QStringList();
    }
}

// Runs one row's command and searches its result: the written file when the command should
// succeed, standard error when it should be refused.
void TestCliWorker::runsTheCommand()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    FETCH_FIXTURE(f, backend);

    // A new folder for each row, so a file found in it can only come from this run.
    QTemporaryDir outDir;
    const QString out = file.isEmpty() ? QString() : outDir.filePath(file);
    QStringList expanded;
    // Only an argument that is exactly {out} is replaced; the placeholder is not looked for inside
    // longer ones.
    for (const QString& a : args)
        expanded << (a == u"{out}" ? out : a);
    // The login is added to every command, so a row's refusal is not due to missing credentials.
    expanded << u"--user"_s << u"AMMINISTRATORE"_s << u"--password-file"_s << QDir(f->home).filePath(u"admin.pw"_s);
    const CliRun r = runCliAt(f->home, expanded);
    QVERIFY2(r.code == exitCode, qPrintable(u"exit %1: %2%3"_s.arg(r.code).arg(r.out, r.err)));
    QString text = r.err;
    if (exitCode != 0) {
        if (!out.isEmpty())
            QVERIFY2(!QFileInfo::exists(out), "a refused command leaves no file");
    } else {
        // A row expecting success must name a file, since an empty path never exists.
        QVERIFY(QFileInfo::exists(out));
        text = out.endsWith(u".pdf"_s) ? pdfText(out) : readText(out);
    }
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(u"missing: "_s + s + u"\n"_s + text));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(u"unexpected: "_s + s));
}

void TestCliWorker::reExportKeepsTheUids_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Exported twice, the same shifts carry the same UIDs, and a worker's own file shares them with the
// month's: a calendar that imports again updates its events.
void TestCliWorker::reExportKeepsTheUids()
{
    QFETCH(QString, backend);
    FETCH_FIXTURE(f, backend);
    QTemporaryDir dir;
    // Exports May and returns the UIDs in file order, so comparing two lists also compares the
    // order of the events.
    auto uids = [&](const QStringList& extra) {
        const QString out = dir.filePath(u"x.ics"_s);
        // Without this, a run that wrote nothing would return the UIDs of the run before. Now it
        // gives an empty list, which the size checks catch.
        QFile::remove(out);
        const CliRun r = runCliAt(f->home,
            QStringList { u"export"_s,
                u"ical"_s,
                u"2026"_s,
                u"5"_s,
                u"--output"_s,
                out,
                u"--user"_s,
                u"AMMINISTRATORE"_s,
                u"--password-file"_s,
                QDir(f->home).filePath(u"admin.pw"_s) }
                + extra);
        QStringList list;
        // Calendar lines end in CRLF. In multiline mode the dollar sign matches before the line
        // feed, so the carriage return is matched explicitly and kept out of the captured UID.
        const QRegularExpression uid(u"^UID:(.*)\r$"_s, QRegularExpression::MultilineOption);
        for (auto it = uid.globalMatch(readText(out)); it.hasNext();)
            list << it.next().captured(1);
        return list;
    };
    const QStringList first = uids({});
    QCOMPARE(first.size(), 3);
    QCOMPARE(uids({}), first);
    // Worker 1 has two of May's three shifts, the 6th and the 7th, and both must carry UIDs
    // already seen in the month's export.
    const QStringList mine = uids({ u"--worker"_s, u"1"_s });
    QCOMPARE(mine.size(), 2);
    for (const QString& u : mine)
        QVERIFY(first.contains(u));
}

QTEST_GUILESS_MAIN(TestCliWorker)
#include "tst_cli_worker.moc"
