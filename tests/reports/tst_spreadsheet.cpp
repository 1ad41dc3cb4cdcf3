/*
 * Checks what Spreadsheet produces by comparing it with values spelled out by hand. The workbook
 * tests build their sheets with statistics or card, hand them to writeXlsx in a temporary folder,
 * read the file again with readXlsxBack and compare the cells as text that carries their type.
 * Sheet names and CSV lines need no file: sheetName and csv are called directly, on rows supplied
 * by the matching _data slots. The tests share no state, so they can run in any order.
 */
#include "common/XlsxReadBack.h"
#include "reports/ShiftStatistics.h"
#include "reports/Spreadsheet.h"
#include "roster/MonthGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A row of cells as "type value" pairs, the way the reader sees them.
QStringList cells(const XlsxSheet& sheet, int row)
{
    // Keeping the type in the text catches a number stored as a string: the number 3 gives "int
    // 3", the text 3 gives "str 3". An empty cell gives "NoneType " with its trailing blank, and a
    // row the sheet does not have gives an empty list.
    QStringList out;
    for (const XlsxCell& c : sheet.rows.value(row))
        out << c.type + u' ' + c.value.toString();
    return out;
}

} // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT
private slots:
    void statisticsKeepNumbersAsNumbers();
    void cardHasOneSheetPerOrganisation();
    void failedWriteLeavesTheEarlierFile();
    void sheetNamesAreAccepted_data();
    void sheetNamesAreAccepted();
    void csvLines_data();
    void csvLines();
};

void TestSpreadsheet::statisticsKeepNumbersAsNumbers()
{
    ShiftStatistics::StatusRow rossi;
    rossi.oac = u"Clinica Sole"_s;
    rossi.turnista = u"ROSSI Mario"_s;
    // The five counts of n land in cells 2 to 6 and those of h in cells 8 to 12. The totals are
    // whole cents, shown divided by 100 after each group: 4275 gives 42.75 and 3000 reads back as
    // the int 30. The last cell is their sum, 7275 cents or 72.75.
    rossi.n = { 3, 0, 1, 0, 2 };
    rossi.h = { 1, 0, 0, 0, 1 };
    rossi.nTotalCents = 4275;
    rossi.hTotalCents = 3000;
    // Counts and totals keep their defaults here, so the row shows that nothing worked is written
    // as the number 0 and not as a blank cell.
    ShiftStatistics::StatusRow empty;
    empty.oac = u"Ospedale Civile"_s;
    empty.turnista = u"BIANCHI, Luca"_s;

    QTemporaryDir dir;
    const QString file = dir.filePath(u"sinossi è.xlsx"_s);
    auto written = Spreadsheet::writeXlsx({ Spreadsheet::statistics({ rossi, empty }, u"Sinossi Marzo 2024"_s) }, file);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QString why;
    const auto sheets = readXlsxBack(file, &why);
    // A failed QVERIFY2 returns from the test, so sheets[0] is not reached on an empty list; why
    // then carries the reader's reason.
    QVERIFY2(sheets.size() == 1, qPrintable(why));
    QCOMPARE(sheets[0].name, u"Sinossi Marzo 2024"_s);
    QCOMPARE(cells(sheets[0], 0).first(), u"str Struttura"_s);
    QCOMPARE(cells(sheets[0], 0).last(), u"str Tot_Gen"_s);
    QCOMPARE(cells(sheets[0], 1),
        QStringList({ u"str Clinica Sole"_s,
            u"str ROSSI Mario"_s,
            u"int 3"_s,
            u"int 0"_s,
            u"int 1"_s,
            u"int 0"_s,
            u"int 2"_s,
            u"float 42.75"_s,
            u"int 1"_s,
            u"int 0"_s,
            u"int 0"_s,
            u"int 0"_s,
            u"int 1"_s,
            u"int 30"_s,
            u"float 72.75"_s }));
    // Totals keep two decimals on show, and zero stays a number.
    QCOMPARE(sheets[0].rows[1][7].format, u"0.00"_s);
    QCOMPARE(
        cells(sheets[0], 2).mid(0, 3), QStringList({ u"str Ospedale Civile"_s, u"str BIANCHI, Luca"_s, u"int 0"_s }));
    QCOMPARE(cells(sheets[0], 2).last(), u"int 0"_s);
}

void TestSpreadsheet::cardHasOneSheetPerOrganisation()
{
    DayArray wt;
    DayArray wtk;
    DayLabels dd;
    // The arguments are day, column and text. Columns do not follow their numbers on the sheet:
    // column 1 lands in cell 4, column 3 in cell 6, column 7 in cell 8 and column 4 after them in
    // cell 9.
    wt.setText(1, 1, u"ROSSI Mario"_s);
    wt.setText(1, 4, u"riunione"_s);
    wt.setText(3, 3, u"BIANCHI Luca"_s);
    wtk.setText(29, 7, u"VERDI Anna"_s);
    // February 2024 has 29 days, so day 30 of the array has no row; the search of the whole dump
    // at the end shows that its text went nowhere else.
    wt.setText(30, 1, u"past the month"_s);
    MonthGrid::ShowMonth(2024, 2, {}, wt, wtk, dd);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"scheda.xlsx"_s);
    auto written
        = Spreadsheet::writeXlsx(Spreadsheet::card(wt, wtk, 2024, 2, u"Clinica: Sole"_s, u" clinica: sole "_s), file);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QString why;
    const auto sheets = readXlsxBack(file, &why);
    QVERIFY2(sheets.size() == 2, qPrintable(why));
    // Equal organisation names still make two sheets, each a name the spreadsheet takes.
    QCOMPARE(sheets[0].name, u"Clinica Sole"_s);
    QCOMPARE(sheets[1].name, u"clinica sole (2)"_s);
    QCOMPARE(sheets[0].rows.size(), 1 + 29); // heading and the days of a leap February
    QCOMPARE(cells(sheets[0], 1),
        QStringList({ u"int 1"_s,
            u"datetime 2024-02-01"_s,
            u"str Giovedì"_s,
            u"str No"_s,
            u"str ROSSI Mario"_s,
            u"NoneType "_s,
            u"NoneType "_s,
            u"NoneType "_s,
            u"NoneType "_s,
            u"str riunione"_s }));
    // 3 February 2024 is a Saturday and reads Sì, where Thursday the 1st reads No. The five cells
    // run from the weekday to column 3.
    QCOMPARE(cells(sheets[0], 3).mid(2, 5),
        QStringList({ u"str Sabato"_s, u"str Sì"_s, u"NoneType "_s, u"NoneType "_s, u"str BIANCHI Luca"_s }));
    QCOMPARE(cells(sheets[1], 29).at(8), u"str VERDI Anna"_s);
    QVERIFY(!xlsxDump(sheets).contains(u"past the month"_s));
}

void TestSpreadsheet::failedWriteLeavesTheEarlierFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sinossi.xlsx"_s);
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // A folder where the file should be: nothing can be written there.
    const QString blocked = dir.filePath(u"cartella.xlsx"_s);
    QVERIFY(QDir().mkpath(blocked));
    // The target is a folder beside the earlier file, so the write has to report an Io error
    // naming that path, while the neighbour keeps its contents.
    auto r = Spreadsheet::writeXlsx({ Spreadsheet::statistics({}, u"Sinossi"_s) }, blocked);
    QVERIFY(!r.ok());
    QCOMPARE(r.kind(), ErrorKind::Io);
    QVERIFY(r.message().contains(u"cartella.xlsx"_s));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

void TestSpreadsheet::sheetNamesAreAccepted_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::newRow("a plain name stays") << u"Clinica Sole"_s << QStringList() << u"Clinica Sole"_s;
    // Neighbouring blanks shrink to one and the ends are trimmed: the "]: *" before uno leaves a
    // single blank, the final question mark none.
    QTest::newRow("characters a sheet cannot hold become blanks")
        << u"A/B [Nord]: *uno?"_s << QStringList() << u"A B Nord uno"_s;
    // 7 + 1 + 11 + 1 + 11 characters make exactly 31.
    QTest::newRow("a long name is cut to 31 characters")
        << u"Azienda Ospedaliera Universitaria Integrata"_s << QStringList() << u"Azienda Ospedaliera Universitar"_s;
    QTest::newRow("a name taken, whatever its case, gets a number")
        << u"Sole"_s << QStringList { u"SOLE"_s } << u"Sole (2)"_s;
    QTest::newRow("an empty name gets a word") << u"  "_s << QStringList() << u"Foglio"_s;
    QTest::newRow("quotes at the ends go") << u"'Sole'"_s << QStringList() << u"Sole"_s;
}

void TestSpreadsheet::sheetNamesAreAccepted()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QCOMPARE(Spreadsheet::sheetName(wanted, taken), name);
    QVERIFY(name.size() <= 31);
}

void TestSpreadsheet::csvLines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    // The texts that begin as a formula stay as they are in the plain CSV, and get an apostrophe in
    // the one made for spreadsheets; a negative number stays a number in both.
    QTest::newRow("plain: commas, a decimal point, a comma inside quotes, formulas as they are")
        << u""_s
        << u"ROSSI Mario,\"BIANCHI, Luca\",BIANCHI; Luca,3,42.75,-0.50,=1+2,@SUM(A1),+39 333,-rosso,\"\tTAB\"\n"_s;
    QTest::newRow("Italian: semicolons, a decimal comma, a semicolon inside quotes, no formula")
        << u"it"_s
        << u"ROSSI Mario;BIANCHI, Luca;\"BIANCHI; Luca\";3;42,75;-0,50;'=1+2;'@SUM(A1);'+39 333;'-rosso;'\tTAB\n"_s;
}

void TestSpreadsheet::csvLines()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);
    const auto l = Spreadsheet::csvLocale(locale);
    Spreadsheet::Sheet sheet;
    // Each value stands for one case of quoting or number format. A text is quoted when it holds
    // the separator of that locale, so the name with a comma is quoted in the plain line and the
    // one with a semicolon in the Italian line.
    sheet.rows << QVector<QVariant> { u"ROSSI Mario"_s,
        u"BIANCHI, Luca"_s,
        u"BIANCHI; Luca"_s,
        3,
        42.75,
        -0.5,
        u"=1+2"_s,
        u"@SUM(A1)"_s,
        u"+39 333"_s,
        u"-rosso"_s,
        u"\tTAB"_s };
    // The sheet is given rows but no headings, so the expected text starts with a bare line break
    // before the row.
    QCOMPARE(Spreadsheet::csv(sheet, l), u"\n"_s + line);
}

// The tests open no window, so a main without a GUI application is enough. The moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
