/*
 * Runs the reporting commands (stats, card, ledger, hours and print) and compares what they write
 * with figures worked out from a small set of data. For each database backend, initTestCase
 * creates an infobase with the program's own init and fills it. The data function then builds the
 * same list of cases for every backend, and runsTheCommand executes one case at a time. Whatever
 * the command writes, be it text, csv, workbook or PDF, is turned into plain text first, so a case
 * only lists the pieces that must and must not appear. Cases only read the shared data, so their
 * order does not matter.
 */
#include "access/PasswordHash.h"
#include "common/CliRun.h"
#include "common/TestInfoBase.h"
#include "common/XlsxReadBack.h"
#include "infobase/Cursor.h"
#include "roster/CardStore.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One backend's infobase with its home folder. A null ib means the backend could not be set up,
// and why then holds the reason shown when its cases are skipped or failed. The unique_ptr makes
// the struct movable but not copyable, hence the std::move on the way into the map.
struct Fixture
{
    std::unique_ptr<TestInfoBase> ib;
    QString home;
    QString why;
};

// True only if the file opened and the write succeeded. The file is closed, and so flushed, when f
// goes out of scope on return, before a command reads it.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// Extracts the text of a PDF with the pdftotext tool; "-layout" keeps the columns in place and the
// final "-" sends the result to standard output. If the tool cannot run the text is empty, and the
// search for expected words then fails.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// March 2024 on a base made by init: a Sunday (3rd), an archive holiday (5th), a name with a comma.
bool fill(Database& db)
{
    // Sets the value of a shift by kind. The totals expected below come from these: ROSSI gets
    // 10.50 for his weekday morning and 20 + 30 = 50.00 for the two festive shifts, BIANCHI 7.25
    // and VERDI 12.00. Changing a number here changes the expected texts of stats and ledger.
    Cursor g(db, u"gmemory"_s);
    if (!g.open().ok())
        return false;
    g.first();
    g.setValue(u"n_matg"_s, 10.5);
    g.setValue(u"h_matg"_s, 20.0);
    g.setValue(u"n_poms"_s, 7.25);
    g.setValue(u"h_pomg"_s, 30.0);
    g.setValue(u"n_notg"_s, 12.0);
    if (!g.commit().ok())
        return false;

    // 5 March 2024 is a Tuesday, so only this record makes it a festive day. It moves ROSSI's
    // afternoon from the weekday columns to the festive ones.
    Record holiday(&Schema::lmh());
    holiday.setValue(u"hdate"_s, QDate(2024, 3, 5));
    holiday.setValue(u"hdesc"_s, u"Festa del patrono"_s);
    if (!db.insert(holiday).ok())
        return false;

    // wt is the card of the first organisation and wtk that of the second. The arguments of
    // setText are the day, the shift column and the name.
    DayArray wt;
    DayArray wtk;
    wt.setText(3, 1, u"ROSSI Mario"_s);
    // The same person written in small letters. The reports must count this shift with those of
    // "ROSSI Mario" and not list a second worker.
    wt.setText(4, 1, u"rossi mario"_s);
    // The comma in the name makes a comma-separated file put quotes around it, while a
    // semicolon-separated one needs none. Both forms are expected below.
    wt.setText(4, 7, u"BIANCHI, Luca"_s);
    wt.setText(5, 2, u"ROSSI Mario"_s);
    wtk.setText(11, 3, u"VERDI Anna"_s);
    Cursor cards(db, u"monthcrd"_s);
    if (!cards.open(u"v1"_s).ok())
        return false;
    // append() starts the new record, so it has to come before the values, and commit() writes it.
    // RecordData puts both day tables into the same record as the year and month.
    cards.append();
    cards.setValue(u"anno"_s, 2024);
    cards.setValue(u"mese"_s, 3);
    CardStore::RecordData(cards, wt, wtk);
    if (!cards.commit().ok())
        return false;
    // May 2025: a name longer than the card's text columns are wide.
    DayArray may;
    // The name is 29 characters long. It sits in the first shift column with another name beside
    // it, so that the text output has to widen one column and still keep the next one aligned.
    may.setText(1, 1, u"DELLA ROVERE Maria Antonietta"_s);
    may.setText(1, 2, u"NERI Ugo"_s);
    cards.append();
    cards.setValue(u"anno"_s, 2025);
    cards.setValue(u"mese"_s, 5);
    CardStore::RecordData(cards, may, DayArray());
    if (!cards.commit().ok())
        return false;

    // ROSSI is the only one of the card's workers entered in the registry, with code 1. That is
    // why the hours report shows a code for him and an empty code for BIANCHI and VERDI.
    Record worker(&Schema::employee());
    worker.setValue(u"codice"_s, 1);
    worker.setValue(u"tcognome"_s, u"ROSSI"_s);
    worker.setValue(u"tnome"_s, u"Mario"_s);
    worker.setValue(u"tel_mobile"_s, u"333 1234567"_s);
    if (!db.insert(worker).ok())
        return false;

    // The ordinary user behind {user} in the cases. He can produce the card, the ledger, the hours
    // and the prints, but not the list of users, which is kept for the administrator.
    Record user(&Schema::users());
    user.setValue(u"uname"_s, u"MROSSI"_s);
    user.setValue(u"luname"_s, u"MARIO ROSSI"_s);
    user.setValue(u"uprofile"_s, u"UTENTE OPERATIVO"_s);
    // Only the hash is stored; the plain word must match the content of user.pw written in
    // initTestCase.
    user.setValue(u"upass"_s, PasswordHash::hash(u"segreto"_s));
    user.setValue(u"urights"_s, u"000100"_s);
    user.setValue(u"vdal"_s, QDate(2000, 1, 1));
    user.setValue(u"val"_s, QDate(2099, 12, 31));
    return db.insert(user).ok();
}

} // namespace

class TestCliReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runsTheCommand_data();
    void runsTheCommand();

private:
    // Keyed by backend name. It has an entry for every backend, also for one that failed to start,
    // so the lookup in runsTheCommand finds its key.
    std::map<QString, Fixture> m_fixtures;
};

void TestCliReports::initTestCase()
{
    // Prepares each backend in a fixed order: create the server side or folder, write the password
    // files, run init, then open the result and fill it. fill() needs the tables and the settings
    // record that init makes.
    for (const QString& backend : TestInfoBase::backends()) {
        Fixture f;
        f.ib = TestInfoBase::create(backend, &f.why);
        // A backend that is not available does not stop the others. It is stored with its reason,
        // and each of its cases decides later whether to skip or fail.
        if (!f.ib) {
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
            // "USERS" carries its own quotes because PostgreSQL folds unquoted names to lower case
            // and would look for another table. A new table in the schema must be added to this
            // list, or init would meet a database that is not empty.
            for (const QString& t : { u"\"USERS\""_s,
                     u"gmemory"_s,
                     u"lmh"_s,
                     u"monthcrd"_s,
                     u"employee"_s,
                     u"absence"_s,
                     u"rotation"_s,
                     u"station_session"_s,
                     u"login_attempt"_s,
                     u"card_history"_s,
                     u"lmh_year"_s,
                     u"lmh_every"_s,
                     u"card_sequence"_s,
                     u"worker_limit"_s,
                     u"card_lock"_s,
                     u"wish"_s,
                     u"card_version"_s,
                     u"worker_token"_s,
                     u"schema_version"_s }) {
                // Statements of the schema cannot be prepared: run as plain text, names fixed above.
                QSqlQuery q(db->sql());
                // IF EXISTS lets the list name tables that may not be there, and CASCADE also
                // removes the objects that depend on a table, so the order of the names does not
                // matter.
                QVERIFY2(q.exec(u"DROP TABLE IF EXISTS %1 CASCADE"_s.arg(t)), qPrintable(q.lastError().text()));
            }
        }
        // The files end with a newline, while the hash in fill() is made from the bare word. The
        // logins in the cases therefore depend on the newline not being counted as part of the
        // password.
        QVERIFY(writeFile(QDir(f.home).filePath(u"admin.pw"_s), u"chiave1\n"_s));
        QVERIFY(writeFile(QDir(f.home).filePath(u"user.pw"_s), u"segreto\n"_s));
        QVERIFY(writeFile(QDir(f.home).filePath(u"wrong.pw"_s), u"sbagliata\n"_s));
        // Both organisations get a name here. These names appear in the reports as the Struttura
        // column, as sheet names and in the totals, so the expected texts depend on them.
        const CliRun init = runCliAt(f.home,
            { u"init"_s,
                u"--infobase"_s,
                ibpath,
                u"--admin-password-file"_s,
                QDir(f.home).filePath(u"admin.pw"_s),
                u"--orga"_s,
                u"Clinica Sole"_s,
                u"--orga01"_s,
                u"Ospedale Civile"_s });
        QVERIFY2(init.code == 0, qPrintable(init.err));
        auto loc = Location::fromIbpath(ibpath, f.home);
        QVERIFY(loc.ok());
        auto db = Database::openInfoBase(loc.value());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        QVERIFY(fill(*db.value()));
        // Moved into the map last, after filling has succeeded. The map keeps the infobase alive
        // until the test object is destroyed.
        m_fixtures.emplace(backend, std::move(f));
    }
}

void TestCliReports::runsTheCommand_data()
{
    // The order of the columns is the order in which each case streams its values. The backend
    // comes first because the row helper adds it.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args"); // {admin}, {user}, {wrong}: login options; {out}: the output file
    QTest::addColumn<QString>("file"); // written by the command (checked instead of stdout); empty: stdout
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The complete synopsis for March 2024. ROSSI has one weekday morning (10.50), one festive
    // morning on Sunday the 3rd (20) and one festive afternoon on the 5th (30): 10.50 + 50.00 =
    // 60.50. Counts are whole numbers and totals have two decimals.
    const QString csv = u"Struttura,turnista,Fer_Mat_Gua,Fer_Mat_Ser,Fer_Pom_Gua,Fer_Pom_Ser,Fer_Not_Gua,n_totale,"
                        "Fes_Mat_Gua,Fes_Mat_Ser,Fes_Pom_Gua,Fes_Pom_Ser,Fes_Not_Gua,h_totale,Tot_Gen\n"
                        "Clinica Sole,\"BIANCHI, Luca\",0,0,0,1,0,7.25,0,0,0,0,0,0.00,7.25\n"
                        "Clinica Sole,ROSSI Mario,1,0,0,0,0,10.50,1,0,1,0,0,50.00,60.50\n"
                        "Ospedale Civile,VERDI Anna,0,0,0,0,1,12.00,0,0,0,0,0,0.00,12.00\n"_s;

    for (const QString& b : TestInfoBase::backends()) {
        // Starts a case: it adds the backend to the sentence, so names stay distinct between
        // backends, and already fills the first column. What follows a call to row therefore
        // begins with args.
        auto row = [&](const char* sentence) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromUtf8(sentence) + u" ("_s + b + u')')) << b;
        };
        row("stats as csv gives the synopsis columns, dot decimals and two decimals in the totals")
            << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"--format"_s, u"csv"_s, u"{admin}"_s } << QString() << 0
            << QStringList { csv } << QStringList();
        // The month is written "03" here and "3" elsewhere; both must be accepted. Only fragments
        // are looked for, since the exact spacing is not the point of this case.
        row("stats as text lines the workers up under the column names")
            << QStringList { u"stats"_s, u"2024"_s, u"03"_s, u"{admin}"_s } << QString() << 0
            << QStringList { u"Struttura"_s, u"Tot_Gen"_s, u"ROSSI Mario"_s, u"60.50"_s, u"Ospedale Civile"_s }
            << QStringList();
        row("stats into a file writes the csv there")
            << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"--format=csv"_s, u"--output"_s, u"{out}"_s, u"{admin}"_s }
            << u"sinossi.csv"_s << 0 << QStringList { csv } << QStringList();
        // The same figures as csv with semicolons and decimal commas. "BIANCHI, Luca" loses its
        // quotes because the comma no longer separates fields.
        const QString itCsv
            = u"Struttura;turnista;Fer_Mat_Gua;Fer_Mat_Ser;Fer_Pom_Gua;Fer_Pom_Ser;Fer_Not_Gua;n_totale;"
              "Fes_Mat_Gua;Fes_Mat_Ser;Fes_Pom_Gua;Fes_Pom_Ser;Fes_Not_Gua;h_totale;Tot_Gen\n"
              "Clinica Sole;BIANCHI, Luca;0;0;0;1;0;7,25;0;0;0;0;0;0,00;7,25\n"
              "Clinica Sole;ROSSI Mario;1;0;0;0;0;10,50;1;0;1;0;0;50,00;60,50\n"
              "Ospedale Civile;VERDI Anna;0;0;0;0;1;12,00;0;0;0;0;0;0,00;12,00\n"_s;
        row("stats as Italian csv separate with semicolons and write decimal commas") << QStringList {
            u"stats"_s, u"2024"_s, u"3"_s, u"--format"_s, u"csv"_s, u"--csv-locale"_s, u"it"_s, u"{admin}"_s
        } << QString() << 0 << QStringList { itCsv } << QStringList();
        // Here "IT" is in capitals, to be taken like "it". The word [BOM] is not in the file:
        // runsTheCommand puts it in front of the text when the file starts with the three bytes of
        // the mark.
        row("an Italian csv file starts with the mark that tells spreadsheets it is UTF-8") << QStringList { u"stats"_s,
            u"2024"_s,
            u"3"_s,
            u"--format=csv"_s,
            u"--csv-locale=IT"_s,
            u"--output"_s,
            u"{out}"_s,
            u"{admin}"_s } << u"sinossi-it.csv"_s << 0 << QStringList { u"[BOM]"_s + itCsv } << QStringList();
        // The workbook is read back as lines of sheet, cell, type and value. The type shows that
        // figures are stored as numbers: column O is Tot_Gen, so O3 is ROSSI's 60.5. A whole
        // number such as the 0 in N4 comes back as int.
        row("stats as a workbook keep counts and totals as numbers")
            << QStringList { u"stats"_s,
                   u"2024"_s,
                   u"3"_s,
                   u"--format"_s,
                   u"xlsx"_s,
                   u"--output"_s,
                   u"{out}"_s,
                   u"{admin}"_s }
            << u"sinossi.xlsx"_s << 0
            << QStringList { u"Sinossi Marzo 2024!A1 str Struttura"_s,
                   u"Sinossi Marzo 2024!B2 str BIANCHI, Luca"_s,
                   u"Sinossi Marzo 2024!F2 int 1"_s,
                   u"Sinossi Marzo 2024!H2 float 7.25"_s,
                   u"Sinossi Marzo 2024!O3 float 60.5"_s,
                   u"Sinossi Marzo 2024!N4 int 0"_s }
            << QStringList();
        // Exit code 2 stands for a command written wrongly, while 1 is used for a command that is
        // well formed but refused or without data. The cases below keep the two apart.
        row("a workbook needs an output file")
            << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"--format"_s, u"xlsx"_s, u"{admin}"_s } << QString() << 2
            << QStringList { u"Con --format xlsx serve --output FILE.xlsx."_s } << QStringList();
        row("the Italian csv locale goes with csv only")
            << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"--csv-locale"_s, u"it"_s, u"{admin}"_s } << QString() << 2
            << QStringList { u"--csv-locale vale solo con --format csv."_s } << QStringList();
        // Row 1 holds the headings, so day 3 is in row 4 and day 11 in row 12. Columns E, F and G
        // are the first three shifts: ROSSI's morning is E4 and VERDI's night is G12. Empty cells
        // do not appear in the read-back, so the second sheet must not show E4 at all.
        row("the card as a workbook has a sheet for each organisation") << QStringList { u"card"_s,
            u"show"_s,
            u"2024"_s,
            u"3"_s,
            u"--format"_s,
            u"xlsx"_s,
            u"--output"_s,
            u"{out}"_s,
            u"{user}"_s } << u"scheda.xlsx"_s << 0
                                                                        << QStringList { u"Clinica Sole!A4 int 3"_s,
                                                                               u"Clinica Sole!B4 datetime 2024-03-03"_s,
                                                                               u"Clinica Sole!D4 str Sì"_s,
                                                                               u"Clinica Sole!E4 str ROSSI Mario"_s,
                                                                               u"Ospedale Civile!G12 str VERDI Anna"_s }
                                                                        << QStringList { u"Ospedale Civile!E4"_s };
        // The letter is given in lower case. The first organisation's name must be missing from
        // the whole result, not only as a sheet.
        row("the card of organisation B as a workbook has its sheet only") << QStringList { u"card"_s,
            u"show"_s,
            u"2024"_s,
            u"3"_s,
            u"--org"_s,
            u"b"_s,
            u"--format"_s,
            u"xlsx"_s,
            u"--output"_s,
            u"{out}"_s,
            u"{user}"_s } << u"scheda-b.xlsx"_s << 0 << QStringList { u"Ospedale Civile!G12 str VERDI Anna"_s }
                                                                           << QStringList { u"Clinica Sole"_s };
        // The first column becomes 30 characters wide, the 29 of the name and one blank, so
        // "Pomeriggio Guardia" and "NERI Ugo" start at the same position.
        row("the card as text widens a column for a long name and keeps the next one under its heading")
            << QStringList { u"card"_s, u"show"_s, u"2025"_s, u"5"_s, u"{user}"_s } << QString() << 0
            << QStringList { u"GG     Mattino Guardia               Pomeriggio Guardia"_s,
                   u"\n01 Gi  DELLA ROVERE Maria Antonietta NERI Ugo\n"_s }
            << QStringList();
        // In the row of day 4 BIANCHI has column 7 of the card, which is printed as the fifth
        // shift, Pomeriggio Servizio. The semicolon after him leads to the empty note.
        row("the card as Italian csv separates with semicolons")
            << QStringList { u"card"_s,
                   u"show"_s,
                   u"2024"_s,
                   u"3"_s,
                   u"--format"_s,
                   u"csv"_s,
                   u"--csv-locale"_s,
                   u"it"_s,
                   u"{user}"_s }
            << QString() << 0
            << QStringList { u"GG;Mattino Guardia;Pomeriggio Guardia;Notte Guardia;Mattino Servizio;Pomeriggio Servizio;Nota\n"_s,
                   u";;;;BIANCHI, Luca;\n"_s }
            << QStringList();
        // The first 20 numbers are four kinds of day with five shifts each. ROSSI then has 3
        // shifts, 0 nights and 2 festive ones. With BIANCHI's single shift the team's mean is 2
        // shifts and 1 festive, which gives the differences 1.00 and 1.00. VERDI is alone in her
        // organisation, so her differences are all zero.
        row("the ledger as csv splits the year by kind of day and sets each worker against the team's mean")
            << QStringList { u"ledger"_s, u"2024"_s, u"--format"_s, u"csv"_s, u"{user}"_s } << QString() << 0
            << QStringList { u"Struttura,turnista,Fer_Mat_Gua,"_s,
                   u",Turni,Notti,Festivi,Valore,Scarto_Turni,Scarto_Notti,Scarto_Festivi,Scarto_Valore\n"_s,
                   u"Clinica Sole,ROSSI Mario,1,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,1,0,0,3,0,2,60.50,1.00,0.00,1.00,"_s,
                   u"Ospedale Civile,VERDI Anna,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,0,12.00,0.00,0.00,0.00,0.00\n"_s }
            << QStringList();
        // Columns C to V hold the 20 counts, W to Y the sums, and Z the value. M3 is thus ROSSI's
        // Sunday morning, Z3 his 60.5, and AA3 his difference in shifts.
        row("the ledger as a workbook keeps its numbers as numbers")
            << QStringList { u"ledger"_s, u"2024"_s, u"--format=xlsx"_s, u"--output"_s, u"{out}"_s, u"{user}"_s }
            << u"registro.xlsx"_s << 0
            << QStringList { u"Registro 2024!A2 str Clinica Sole"_s,
                   u"Registro 2024!B3 str ROSSI Mario"_s,
                   u"Registro 2024!M3 int 1"_s,
                   u"Registro 2024!Z3 float 60.5"_s,
                   u"Registro 2024!AA3 int 1"_s }
            << QStringList();
        // A year without cards is an empty report with exit code 0, whereas stats for a month
        // without a card fails with code 1.
        row("the ledger of a year without cards says so")
            << QStringList { u"ledger"_s, u"2023"_s, u"{user}"_s } << QString() << 0
            << QStringList { u"(nessun turno nelle schede dell'anno 2023)"_s } << QStringList();
        // The 3 in the last text is the number of the month, March, and not a count: 2024 has only
        // one card.
        row("the printed ledger groups the workers by organisation with the team's mean")
            << QStringList { u"print"_s, u"ledger"_s, u"2024"_s, u"--output"_s, u"{out}"_s, u"{user}"_s }
            << u"registro.pdf"_s << 0
            << QStringList { u"Registro annuale dei turni"_s,
                   u"Anno 2024"_s,
                   u"ROSSI Mario"_s,
                   u"Media"_s,
                   u"Mesi con la scheda di lavoro: 3."_s }
            << QStringList();
        // A morning or afternoon counts 6 hours and a night 12. ROSSI has 3 x 6 = 18 hours, 6 of
        // them on Sunday and 6 on the holiday. VERDI's night covers the whole window from 22 to 6,
        // which gives 8 night hours out of 12.
        const QString hoursCsv = u"Codice,Turnista,Organizzazione,Turni,Ore,Ore Notturne,Ore Domenicali,Ore Festive\n"
                                 ",\"BIANCHI, Luca\",Clinica Sole,1,6.00,0.00,0.00,0.00\n"
                                 "1,ROSSI Mario,Clinica Sole,3,18.00,0.00,6.00,6.00\n"
                                 ",VERDI Anna,Ospedale Civile,1,12.00,8.00,0.00,0.00\n"_s;
        row("the hours as csv: a Sunday morning, an archive holiday afternoon and a night of eight night hours")
            << QStringList { u"hours"_s, u"2024"_s, u"3"_s, u"--format"_s, u"csv"_s, u"{user}"_s } << QString() << 0
            << QStringList { hoursCsv } << QStringList();
        // Selecting by code must remove the other workers completely, so their surnames are listed
        // as absent.
        row("the hours of one worker by his code")
            << QStringList { u"hours"_s, u"2024"_s, u"3"_s, u"--worker"_s, u"1"_s, u"--format=csv"_s, u"{user}"_s }
            << QString() << 0 << QStringList { u"1,ROSSI Mario,Clinica Sole,3,18.00,0.00,6.00,6.00\n"_s }
            << QStringList { u"VERDI"_s, u"BIANCHI"_s };
        row("the hours of a code nobody has fail with the registry's message")
            << QStringList { u"hours"_s, u"2024"_s, u"3"_s, u"--worker"_s, u"99"_s, u"{user}"_s } << QString() << 1
            << QStringList { u"99"_s } << QStringList();
        row("the hours as a workbook keep hours and counts as numbers, not texts")
            << QStringList { u"hours"_s, u"2024"_s, u"3"_s, u"--format=xlsx"_s, u"--output"_s, u"{out}"_s, u"{user}"_s }
            << u"ore.xlsx"_s << 0
            << QStringList { u"Ore Marzo 2024!A1 str Codice"_s,
                   u"Ore Marzo 2024!A3 int 1"_s,
                   u"Ore Marzo 2024!E3 int 18"_s,
                   u"Ore Marzo 2024!F4 int 8"_s,
                   u"Ore Marzo 2024!I3 int 2"_s }
            << QStringList();
        row("the printed hours name the night window and total each organisation")
            << QStringList { u"print"_s, u"hours"_s, u"2024"_s, u"3"_s, u"--output"_s, u"{out}"_s, u"{user}"_s }
            << u"ore.pdf"_s << 0
            << QStringList { u"Ore del Mese"_s,
                   u"Marzo 2024"_s,
                   u"ROSSI Mario"_s,
                   u"18,00"_s,
                   u"Totale"_s,
                   u"fra le 22:00 e le 06:00"_s }
            << QStringList();
        // Both organisations must show up on one sheet: the codes looked for end in A and in B,
        // and the legend says which organisation each letter means.
        row("the sheet by person on A3: the worker's codes at both organisations and the legend")
            << QStringList { u"print"_s,
                   u"people"_s,
                   u"2024"_s,
                   u"3"_s,
                   u"--paper"_s,
                   u"A3"_s,
                   u"--output"_s,
                   u"{out}"_s,
                   u"{user}"_s }
            << u"prospetto.pdf"_s << 0
            << QStringList { u"Prospetto per Turnista"_s,
                   u"Marzo 2024"_s,
                   u"ROSSI Mario"_s,
                   u"MGA"_s,
                   u"NGB"_s,
                   u"Legenda"_s,
                   u"A Clinica Sole, B Ospedale Civile"_s }
            << QStringList();
        // Month 4 is valid but has no card, so the command fails with code 1. Month 13 in the next
        // case can never be valid, which makes it a usage error with code 2.
        row("stats of a month without a card fails with its message")
            << QStringList { u"stats"_s, u"2024"_s, u"4"_s, u"{admin}"_s } << QString() << 1
            << QStringList { u"Nessuna scheda di lavoro per Aprile 2024."_s } << QStringList();
        row("stats of month 13 is a wrong usage")
            << QStringList { u"stats"_s, u"2024"_s, u"13"_s, u"{admin}"_s } << QString() << 2
            << QStringList { u"Indicare anno e mese"_s } << QStringList();
        row("stats in an unknown format is a wrong usage")
            << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"--format"_s, u"xml"_s, u"{admin}"_s } << QString() << 2
            << QStringList { u"Valore non valido per --format: xml"_s } << QStringList();
        // No particular message is expected. The case asks for some text on the error stream and
        // for no worker's name in the output.
        row("stats with a wrong password is refused") << QStringList { u"stats"_s, u"2024"_s, u"3"_s, u"{wrong}"_s }
                                                      << QString() << 1 << QStringList() << QStringList { u"ROSSI"_s };
        // Only the first organisation's page may be printed, so VERDI, who works at the second,
        // must be absent. The next case checks the reverse with ROSSI.
        row("the worksheet of organisation A prints the first page of the card")
            << QStringList { u"print"_s,
                   u"worksheet"_s,
                   u"2024"_s,
                   u"3"_s,
                   u"--org"_s,
                   u"A"_s,
                   u"--output"_s,
                   u"{out}"_s,
                   u"{user}"_s }
            << u"a.pdf"_s << 0
            << QStringList { u"Clinica Sole"_s,
                   u"Foglio di lavoro di Marzo 2024"_s,
                   u"ROSSI Mario"_s,
                   u"BIANCHI, Luca"_s,
                   u"Pagina 1 di 1"_s }
            << QStringList { u"VERDI Anna"_s };
        row("the worksheet of organisation B prints the second page of the card") << QStringList { u"print"_s,
            u"worksheet"_s,
            u"2024"_s,
            u"3"_s,
            u"--org=b"_s,
            u"--output"_s,
            u"{out}"_s,
            u"{admin}"_s } << u"b.pdf"_s << 0 << QStringList { u"Ospedale Civile"_s, u"VERDI Anna"_s }
                                                                                  << QStringList { u"ROSSI Mario"_s };
        // An output name is given although the command must fail, so that runsTheCommand can check
        // that no file was left there.
        row("a worksheet without the organisation is a wrong usage")
            << QStringList { u"print"_s, u"worksheet"_s, u"2024"_s, u"3"_s, u"--output"_s, u"{out}"_s, u"{admin}"_s }
            << u"none.pdf"_s << 2 << QStringList { u"--org A"_s } << QStringList();
        // The totals of Clinica Sole add up its two workers: 10.50 + 7.25 = 17.75 on weekdays and
        // 60.50 + 7.25 = 67.75 overall, printed with decimal commas.
        row("the printed synopsis totals each organisation")
            << QStringList { u"print"_s, u"stats"_s, u"2024"_s, u"3"_s, u"--output"_s, u"{out}"_s, u"{admin}"_s }
            << u"stats.pdf"_s << 0
            << QStringList { u"Sinossi dei fogli di lavoro"_s,
                   u"Marzo 2024"_s,
                   u"Totale Clinica Sole"_s,
                   u"17,75"_s,
                   u"67,75"_s,
                   u"Totale Ospedale Civile"_s }
            << QStringList();
        row("the worker list prints the registry")
            << QStringList { u"print"_s, u"workers"_s, u"--output"_s, u"{out}"_s, u"{user}"_s } << u"workers.pdf"_s << 0
            << QStringList { u"Elenco dei turnisti"_s, u"ROSSI Mario"_s, u"Cell. 333 1234567"_s } << QStringList();
        // "argon2" is the word a stored hash of that kind begins with, so finding it in the PDF
        // would mean that the password column was printed.
        row("the administrator prints the users without their passwords")
            << QStringList { u"print"_s, u"users"_s, u"--output"_s, u"{out}"_s, u"{admin}"_s } << u"users.pdf"_s << 0
            << QStringList { u"AMMINISTRATORE"_s, u"MROSSI"_s, u"MARIO ROSSI"_s, u"Stampa Reports"_s }
            << QStringList { u"argon2"_s };
        row("another user may not print the users")
            << QStringList { u"print"_s, u"users"_s, u"--output"_s, u"{out}"_s, u"{user}"_s } << u"refused.pdf"_s << 1
            << QStringList { u"Operazione riservata all'utente AMMINISTRATORE."_s } << QStringList();
        row("print without an output file is a wrong usage")
            << QStringList { u"print"_s, u"workers"_s, u"{admin}"_s } << QString() << 2
            << QStringList { u"--output FILE.pdf"_s } << QStringList();
    }
}

// Runs one case: it fills in the placeholders, starts the command, picks the text to judge
// according to the exit code and the kind of output file, and looks for the listed pieces in it.
void TestCliReports::runsTheCommand()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const Fixture& f = m_fixtures.at(backend);
    if (!f.ib) {
        // A missing PostgreSQL server only skips its cases, unless the run is set to require it.
        // For other backends a failed setup is a test failure.
        if (backend == u"postgres" && !TestInfoBase::postgresRequired())
            QSKIP(qPrintable(f.why));
        QFAIL(qPrintable(f.why));
    }
    // A new folder for each case, so a file found there can only come from this command.
    QTemporaryDir outDir;
    const QString out = file.isEmpty() ? QString() : outDir.filePath(file);
    QStringList expanded;
    // The cases are written with placeholders because the output folder differs for each run and
    // the password files lie in the backend's own home. {user} logs in as "mrossi" although the
    // record says "MROSSI", so small letters must be accepted in the name.
    for (const QString& a : args) {
        if (a == u"{admin}")
            expanded << u"--user"_s << u"AMMINISTRATORE"_s << u"--password-file"_s
                     << QDir(f.home).filePath(u"admin.pw"_s);
        else if (a == u"{user}")
            expanded << u"--user"_s << u"mrossi"_s << u"--password-file"_s << QDir(f.home).filePath(u"user.pw"_s);
        else if (a == u"{wrong}")
            expanded << u"--user"_s << u"AMMINISTRATORE"_s << u"--password-file"_s
                     << QDir(f.home).filePath(u"wrong.pw"_s);
        else if (a == u"{out}")
            expanded << out;
        else
            expanded << a;
    }
    const CliRun r = runCliAt(f.home, expanded);
    QVERIFY2(r.code == exitCode, qPrintable(u"exit %1: %2%3"_s.arg(r.code).arg(r.out, r.err)));
    // Successful commands are judged by their output and refused ones by their error text. For a
    // success with an output file this text is replaced below by the content of that file.
    QString text = exitCode == 0 ? r.out : r.err;
    // A refusal must say something and must not leave a file behind, not even a partly written
    // one.
    if (exitCode != 0) {
        QVERIFY(!r.err.trimmed().isEmpty());
        if (!out.isEmpty())
            QVERIFY2(!QFileInfo::exists(out), "a refused command leaves no file");
    } else if (!out.isEmpty()) {
        QVERIFY(QFileInfo::exists(out));
        // The extension decides how the file is read back. Anything that is neither a PDF nor a
        // workbook is taken as UTF-8 text.
        if (out.endsWith(u".pdf"_s)) {
            text = pdfText(out);
        } else if (out.endsWith(u".xlsx"_s)) {
            QString why;
            text = xlsxDump(readXlsxBack(out, &why));
            // An empty dump means that the workbook could not be read, and why tells the reason.
            // Without this check a case would only report a missing piece of text.
            QVERIFY2(!text.isEmpty(), qPrintable(why));
        } else {
            QFile in(out);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            // The byte order mark shows as a word: the UTF-8 decoder would drop it unseen.
            text = (bytes.startsWith("\xEF\xBB\xBF") ? u"[BOM]"_s : QString()) + QString::fromUtf8(bytes);
        }
    }
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(u"missing: "_s + s + u"\n"_s + text));
    // Standard output is searched together with the chosen text, so an unwanted name is also found
    // when the command printed it beside writing the file or the error.
    for (const QString& s : absent)
        QVERIFY2(!(r.out + text).contains(s), qPrintable(u"unexpected: "_s + s));
}

// These tests need no display, so the main without a GUI is used. The moc output follows because
// the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliReports)
#include "tst_cli_reports.moc"
