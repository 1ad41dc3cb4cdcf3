/*
 * Prints the reports to real PDF files and reads them back as text with the pdftotext program. A
 * key from the data table goes to build, which makes a Report from fixed records; ReportPainter
 * writes it and returns the page count; the test then looks for texts that must or must not be on
 * the pages. The records above the tests carry names, paddings and amounts chosen for those texts,
 * so a change in one usually calls for a change in the other. A last test covers a path that can't
 * be written.
 */
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "roster/CardStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed time keeps the printed line "Stampato il 15-03-2024 alle 09:30:00 AM" the same on each
// run.
const QDateTime kPrinted(QDate(2024, 3, 15), QTime(9, 30));

// One card with two pages: wt goes to the g fields, wtk to the k fields. Each page has workers the
// other lacks, so a worksheet that took the wrong page would show the wrong names.
Record cardOfMarch()
{
    Record card(&Schema::monthcrd());
    card.setValue(u"anno"_s, 2024);
    card.setValue(u"mese"_s, 3);
    DayArray wt;
    DayArray wtk;
    wt.setText(3, 1, u"ROSSI Mario"_s); // a Sunday
    wt.setText(5, 7, u"BIANCHI Luca"_s);
    wt.setText(5, 4, u"riunione di reparto"_s);
    wt.setText(31, 3, u"NERI Ugo"_s);
    wtk.setText(10, 3, u"VERDI Anna"_s);
    // Empty days are encoded too, so all 31 fields of both pages are set as in a card that was
    // saved.
    for (int d = 1; d <= 31; ++d) {
        card.setValue(Schema::dayField(u'g', d), CardStore::encodeDay(wt, d));
        card.setValue(Schema::dayField(u'k', d), CardStore::encodeDay(wtk, d));
    }
    card.setValue(u"annota"_s, u"Ricordarsi le ferie di aprile."_s);
    return card;
}

// The heaviest page a month can give, 31 days with all six columns filled and some long names, to
// prove that the worksheet still fits on one sheet.
Record fullCard()
{
    Record card(&Schema::monthcrd());
    card.setValue(u"anno"_s, 2024);
    card.setValue(u"mese"_s, 1);
    DayArray wt;
    DayArray wtk;
    const QStringList names { u"DELLA VALLE Maria Antonietta"_s,
        u"ROSSI Mario"_s,
        u"BIANCHI Luca"_s,
        u"SANTORO Giovanni Battista"_s,
        u"VERDI Anna"_s,
        u"cambio turno concordato"_s };
    for (int d = 1; d <= 31; ++d) {
        // Starting from the day shifts the names by one slot a day, so long ones reach each
        // column. Day 1 puts names 1, 2, 3, 4, 5 and 0 in columns 1, 2, 3, 6, 7 and 4.
        int i = d;
        for (int column : { 1, 2, 3, 6, 7, 4 })
            wt.setText(d, column, names.at(i++ % names.size()));
        card.setValue(Schema::dayField(u'g', d), CardStore::encodeDay(wt, d));
    }
    return card;
}

// The amounts are in cents and set by hand, not worked out from the counts. For Clinica San Luca
// the working days give 23450 + 100000 = 123450, printed as 1.234,50; with the 30075 of the
// holidays the total is 153525, printed as 1.535,25.
QVector<ShiftStatistics::StatusRow> sinossiRows()
{
    ShiftStatistics::StatusRow a;
    a.oac = u"Clinica San Luca"_s;
    a.turnista = u"BIANCHI Luca"_s;
    a.n = { 2, 0, 1, 0, 0 };
    a.nTotalCents = 23450;
    // Copied from a to share its organisation, so both rows fall under one subtotal.
    ShiftStatistics::StatusRow b = a;
    b.turnista = u"ROSSI Mario"_s;
    b.n = { 10, 0, 0, 0, 0 };
    b.h = { 0, 0, 0, 0, 3 };
    b.nTotalCents = 100000;
    b.hTotalCents = 30075;
    ShiftStatistics::StatusRow c;
    c.oac = u"Ospedale Civile"_s;
    c.turnista = u"VERDI Anna"_s;
    c.n = { 0, 0, 0, 0, 1 };
    c.nTotalCents = 5000;
    return { a, b, c };
}

Record worker(int code, const QString& surname, const QString& name, int excluded = 0)
{
    Record w(&Schema::employee());
    w.setValue(u"codice"_s, code);
    w.setValue(u"tcognome"_s, surname);
    w.setValue(u"tnome"_s, name);
    w.setValue(u"escludi"_s, excluded);
    return w;
}

// The fixed shifts come in awkward forms: wd01 has trailing blanks, wd03 is in lower case and must
// print as "Notte Guardia", and wd05 names no known shift and must not be printed at all.
QVector<Record> someWorkers()
{
    Record rossi = worker(3, u"ROSSI"_s, u"Mario"_s);
    rossi.setValue(u"tel_mobile"_s, u"333 1234567"_s);
    rossi.setValue(u"tel_casa"_s, u"06 7654321"_s);
    rossi.setValue(u"wd01"_s, u"Mattino Guardia     "_s);
    rossi.setValue(u"wd03"_s, u"notte guardia"_s);
    rossi.setValue(u"wd05"_s, u"Mattino e basta"_s);
    rossi.setValue(u"wd107"_s, u"Mat.Guard.Pom.Serv. "_s);
    return { worker(7, u"BIANCHI"_s, u"Luca"_s, 1), rossi };
}

// Enough rows to need three pages.
QVector<Record> manyWorkers()
{
    QVector<Record> list;
    for (int i = 1; i <= 70; ++i) {
        // Padded to three digits, so COGNOME001 and COGNOME070 mark the first and the last row and
        // neither is part of another name.
        Record w = worker(i, u"COGNOME%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"Nome"_s);
        w.setValue(u"tel_mobile"_s, u"333 00000%1"_s.arg(i));
        list << w;
    }
    return list;
}

// Both users carry a password field, one in hashed form and one as plain digits, so the test can
// prove that neither form reaches the paper. The rights of the first are padded with blanks, those
// of the second are not.
QVector<Record> someUsers()
{
    Record admin(&Schema::users());
    admin.setValue(u"uname"_s, u"AMMINISTRATORE"_s);
    admin.setValue(u"luname"_s, u"AMMINISTRATORE DEL SISTEMA"_s);
    admin.setValue(u"uprofile"_s, u"AMMINISTRATORE"_s);
    admin.setValue(u"urights"_s, u"111111           "_s);
    admin.setValue(u"sigla"_s, u"SEGRETERIA"_s); // ten letters, the most a sign holds
    admin.setValue(u"upass"_s, u"$argon2id$v=19$m=65536,t=2,p=1$SEGRETISSIMO"_s);
    admin.setValue(u"vdal"_s, QDate(2020, 1, 1));
    admin.setValue(u"val"_s, QDate(2030, 12, 31));
    Record op(&Schema::users());
    op.setValue(u"uname"_s, u"MROSSI"_s);
    op.setValue(u"luname"_s, u"MARIO ROSSI"_s);
    op.setValue(u"uprofile"_s, u"UTENTE OPERATIVO"_s);
    op.setValue(u"sigla"_s, u"MR"_s);
    op.setValue(u"urights"_s, u"010100"_s);
    op.setValue(u"upass"_s, u"123456789"_s);
    // No end date is set for this user, so the list also has to print a validity that is open at
    // one end.
    op.setValue(u"vdal"_s, QDate(2024, 2, 1));
    return { op, admin };
}

// Test data rows can't hold a Report easily, so they hold a key and this function builds the
// report for it.
Report build(const QString& which)
{
    // The number after the card picks the page, 1 for the g fields and 2 for the k fields. The
    // blanks around the organisation's name are part of the test.
    if (which == u"worksheet A")
        return ReportLayouts::worksheet(cardOfMarch(), 1, u" Clinica San Luca "_s, { QDate(2024, 3, 19) }, kPrinted);
    if (which == u"worksheet B")
        return ReportLayouts::worksheet(cardOfMarch(), 2, u"Ospedale Civile"_s, {}, kPrinted);
    if (which == u"full worksheet")
        return ReportLayouts::worksheet(fullCard(), 1, u"Clinica San Luca"_s, {}, kPrinted);
    if (which == u"sinossi")
        return ReportLayouts::sinossi(sinossiRows(), u"Marzo 2024"_s, kPrinted);
    if (which == u"empty sinossi")
        return ReportLayouts::sinossi({}, u"Marzo 2024"_s, kPrinted);
    if (which == u"workers")
        return ReportLayouts::workers(
            ReportData::cListOfT(someWorkers()), u"Clinica San Luca"_s, u"Ospedale Civile"_s, kPrinted);
    if (which == u"many workers")
        return ReportLayouts::workers(manyWorkers(), u"A"_s, u"B"_s, kPrinted);
    if (which == u"no workers")
        return ReportLayouts::workers({}, u"A"_s, u"B"_s, kPrinted);
    // Any key not matched above ends here, so a new data row needs a branch of its own or it will
    // print the user list.
    return ReportLayouts::users(ReportData::lUsers(someUsers()), kPrinted);
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void printsTheLayout_data();
    void printsTheLayout();
    void refusesAFileThatCannotBeWritten();
};

// Each row gives the key for build, the report's expected name, its page count, and the texts that
// must and must not be found.
void TestReportPdf::printsTheLayout_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("the worksheet of organisation A heads the month and lists its page")
        << u"worksheet A"_s << u"r01_a_workmonthsheet"_s << 1
        << QStringList { u"Clinica San Luca"_s,
               u"Foglio di lavoro di Marzo 2024"_s,
               u"Mattino Guardia"_s,
               u"Pomeriggio Servizio"_s,
               u"03 Do"_s,
               u"31 Do"_s,
               u"ROSSI Mario"_s,
               u"BIANCHI Luca"_s,
               u"riunione di reparto"_s,
               u"Ricordarsi le ferie di aprile."_s,
               u"giorni festivi"_s,
               u"Pagina 1 di 1"_s,
               u"Stampato il 15-03-2024 alle 09:30:00 AM"_s }
        << QStringList { u"VERDI Anna"_s };
    // The same card as the row above with the names swapped over: what was present there is absent
    // here. The note below the month belongs to the whole card and appears on both.
    QTest::newRow("the worksheet of organisation B prints the second page of the same card")
        << u"worksheet B"_s << u"r01_b_workmonthsheet"_s << 1
        << QStringList { u"Ospedale Civile"_s, u"VERDI Anna"_s, u"10 Do"_s, u"Ricordarsi le ferie"_s }
        << QStringList { u"ROSSI Mario"_s, u"BIANCHI Luca"_s };
    // The last day, "31 Me", proves that nothing fell off the sheet, and the missing "Pagina 2"
    // that nothing ran over.
    QTest::newRow("a month with every slot filled stays on one page")
        << u"full worksheet"_s << u"r01_a_workmonthsheet"_s << 1
        << QStringList { u"Gennaio 2024"_s, u"31 Me"_s, u"SANTORO Giovanni"_s } << QStringList { u"Pagina 2"_s };
    // The decimal comma and the point for thousands are part of what is checked.
    QTest::newRow("the synopsis totals each organisation") << u"sinossi"_s << u"r02_workmonthsheet_sinossi"_s << 1
                                                           << QStringList { u"Sinossi dei fogli di lavoro"_s,
                                                                  u"Marzo 2024"_s,
                                                                  u"Giorni feriali"_s,
                                                                  u"Giorni festivi"_s,
                                                                  u"ROSSI Mario"_s,
                                                                  u"Totale Clinica San Luca"_s,
                                                                  u"1.234,50"_s,
                                                                  u"1.535,25"_s,
                                                                  u"Totale Ospedale Civile"_s,
                                                                  u"300,75"_s }
                                                           << QStringList();
    QTest::newRow("a synopsis without rows says so")
        << u"empty sinossi"_s << u"r02_workmonthsheet_sinossi"_s << 1
        << QStringList { u"Nessun turno assegnato nella scheda."_s } << QStringList { u"Totale Clinica"_s };
    // BIANCHI is excluded from the shifts and still has to be listed; the "sì" comes from that
    // flag.
    QTest::newRow("the worker list shows phones, fixed shifts and exclusions")
        << u"workers"_s << u"r02_turnisti"_s << 1
        << QStringList { u"Elenco dei turnisti"_s,
               u"2 turnisti, ordinati per cognome e nome"_s,
               u"BIANCHI Luca"_s,
               u"ROSSI Mario"_s,
               u"Cell. 333 1234567"_s,
               u"Casa 06 7654321"_s,
               u"Lun Mattino Guardia"_s,
               u"Mer Notte Guardia"_s,
               u"Dom Mat.Guard.Pom.Serv."_s,
               u"Turni fissi Clinica San Luca"_s,
               u"Turni fissi Ospedale Civile"_s,
               u"sì"_s }
        << QStringList { u"Mattino e basta"_s };
    QTest::newRow("a long worker list goes on over pages with its headings repeated")
        << u"many workers"_s << u"r02_turnisti"_s << 3
        << QStringList { u"COGNOME001 Nome"_s, u"COGNOME070 Nome"_s, u"Pagina 3 di 3"_s } << QStringList();
    QTest::newRow("an empty registry gives a list without rows")
        << u"no workers"_s << u"r02_turnisti"_s << 1 << QStringList { u"Nessun turnista in archivio."_s }
        << QStringList();
    // The absent texts are pieces of both stored passwords: the hash's scheme, its last part and
    // the plain digits.
    QTest::newRow("the user list shows role, code, validity and rights but no password")
        << u"users"_s << u"r02_listautenti"_s << 1
        << QStringList { u"Lista degli utenti autorizzati"_s,
               u"AMMINISTRATORE DEL SISTEMA"_s,
               u"MARIO ROSSI"_s,
               u"UTENTE OPERATIVO"_s,
               u"01-02-2024"_s,
               u"31-12-2030"_s,
               u"SEGRETERIA"_s, // on one line, not cut inside the word
               u"Variazione Dati, Stampa Reports"_s }
        << QStringList { u"argon2"_s, u"SEGRETISSIMO"_s, u"123456789"_s };
}

// Checks the page count twice, once as the painter reports it and once as pdftotext sees it, then
// searches the text of the pages.
void TestReportPdf::printsTheLayout()
{
    QFETCH(QString, which);
    QFETCH(QString, name);
    QFETCH(int, pages);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const Report report = build(which);
    QCOMPARE(report.name, name);
    QTemporaryDir dir;
    const QString lookDir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    // With BRIVO_LOOK_DIR set the PDF stays in that folder for a look by eye, as worksheet_A.pdf
    // for the key "worksheet A"; otherwise it goes away with the temporary folder.
    const QString file = lookDir.isEmpty() ? dir.filePath(u"report.pdf"_s)
                                           : QDir(lookDir).filePath(QString(which).replace(u' ', u'_') + u".pdf"_s);
    auto written = ReportPainter::writePdf(report, file);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QCOMPARE(written.value(), pages);

    QProcess p;
    // The -layout option keeps cells of one row on one line, and "-" sends the text to standard
    // output. Where pdftotext isn't installed the wait below returns false and the test fails; it
    // isn't skipped.
    p.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    QCOMPARE(text.count(u'\f'), pages);
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(u"missing: "_s + s + u"\n"_s + text));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(u"unexpected: "_s + s));
    // The heading must occur once a page, no more and no less, so this holds only while the second
    // column's title is a text that appears nowhere else in the report.
    if (pages > 1)
        QCOMPARE(text.count(report.columns.at(1).header), pages);
}

// The parent folders don't exist, and the painter must not create them: it has to return an Io
// error with a message for the user and leave no file behind.
void TestReportPdf::refusesAFileThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"missing/folder/report.pdf"_s);
    auto written = ReportPainter::writePdf(build(u"users"_s), file);
    QVERIFY(!written.ok());
    QCOMPARE(written.kind(), ErrorKind::Io);
    QVERIFY(written.message().startsWith(u"Impossibile scrivere il file"_s));
    QVERIFY(!QFileInfo::exists(file));
}

// Drawing text needs Qt's fonts, which require a GUI application object; the guiless main used for
// tests without painting would not do here.
QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
