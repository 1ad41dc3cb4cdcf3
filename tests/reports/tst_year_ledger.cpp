/*
 * Checks the yearly ledger against the monthly synopsis and against results worked out by hand.
 * The first two tests fill a database with the same cards, holidays and options, let
 * YearLedger::compute read them, and compare the rows with sums made from ShiftStatistics::count
 * or with single expected columns. The other two skip the database: they prepare a month with
 * MonthGrid::ShowMonth, pass it to addMonth, call finish, and only then look at the rows or at the
 * sheet, CSV, print and text made from them. The cards and archive holidays are shared fixtures,
 * so a change to one moves the expected figures of several tests.
 */
#include "common/TestInfoBase.h"
#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "reports/ShiftStatistics.h"
#include "reports/YearLedger.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"

#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One month's card as the tests write it: wt holds the shifts of the first organisation and wtk
// those of the second, both addressed by day and column.
struct Card
{
    int year;
    int month;
    DayArray wt;
    DayArray wtk;
};

// Three cards of 2025 and one of 2024 that the ledger of 2025 must leave out. 2025: 4 January is a
// Saturday, 5 January a Sunday, 6 January an archive holiday (a Monday), 15 August a Friday, 2 November
// an archive holiday on a Sunday, 25 December a Thursday.
QVector<Card> cards()
{
    // For ROSSI Mario in the first organisation, the three January entries and the one of 15
    // August must end in one row, although 5 January spells him in lower case with a trailing
    // blank. With BIANCHI, VERDI, and the second organisation's ROSSI and GHOST, the 2025 cards
    // make five rows.
    Card jan { 2025, 1, {}, {} };
    jan.wt.setText(2, 1, u"ROSSI Mario"_s); // working day
    jan.wt.setText(4, 3, u"ROSSI Mario"_s); // Saturday night
    jan.wt.setText(5, 1, u"rossi mario "_s); // Sunday, the same worker
    jan.wt.setText(6, 3, u"BIANCHI Luca"_s); // archive holiday night
    jan.wt.setText(7, 6, u"BIANCHI Luca"_s);
    jan.wt.setText(7, 7, u"BIANCHI Luca"_s);
    jan.wtk.setText(4, 2, u"ROSSI Mario"_s); // the other organisation: a row of its own
    Card aug { 2025, 8, {}, {} };
    aug.wt.setText(15, 3, u"ROSSI Mario"_s); // fixed holiday on a Friday
    aug.wt.setText(16, 2, u"VERDI Anna"_s); // Saturday
    aug.wt.setText(31, 1, u"VERDI Anna"_s); // Sunday
    Card nov { 2025, 11, {}, {} };
    nov.wt.setText(2, 3, u"VERDI Anna"_s); // archive holiday on a Sunday counts as holiday
    nov.wt.setText(3, 1, u"BIANCHI Luca"_s);
    nov.wtk.setText(31, 1, u"GHOST"_s); // a day November does not have: a working day, as the synopsis counts it
    // A night on 25 December 2024 for a worker who also has 2025 shifts: if the year were ignored,
    // his nights would come to three and not two.
    Card dec24 { 2024, 12, {}, {} };
    dec24.wt.setText(25, 3, u"ROSSI Mario"_s);
    return { jan, aug, nov, dec24 };
}

// Used twice: fill stores these dates in the database for compute, and the sum test hands the same
// dates to ShowMonth. Both sides of the comparison must see the same holidays, so a date added
// here reaches both.
const QSet<QDate> kArchive { QDate(2025, 1, 6), QDate(2025, 11, 2), QDate(2024, 12, 8) };

// Writes the global options, the archive holidays and then one monthcrd record per card, and stops
// with false at the first step that fails. Callers must check the result, since earlier records
// may already be stored by then.
bool fill(Database& db)
{
    Record options(&Schema::gmemory());
    options.setValue(u"orga"_s, u"Clinica Sole"_s);
    options.setValue(u"orga01"_s, u"Ospedale"_s);
    // The values differ from one another and some have a fraction, so a shift priced with another
    // kind's value, or cents lost in adding, would show in valueCents.
    options.setValue(u"n_matg"_s, 10.5);
    options.setValue(u"h_matg"_s, 20.0);
    options.setValue(u"n_notg"_s, 12.0);
    options.setValue(u"h_notg"_s, 30.25);
    options.setValue(u"n_poms"_s, 7.0);
    options.setValue(u"h_pomg"_s, 15.0);
    if (!db.insert(options).ok())
        return false;
    for (const QDate& d : kArchive) {
        Record holiday(&Schema::lmh());
        holiday.setValue(u"hdate"_s, d);
        holiday.setValue(u"hdesc"_s, u"Festa"_s);
        if (!db.insert(holiday).ok())
            return false;
    }
    Cursor monthcrd(db, u"monthcrd"_s);
    if (!monthcrd.open(u"v1"_s).ok())
        return false;
    for (const Card& c : cards()) {
        // Each card is a record of its own: append starts it, the year, month and shift arrays are
        // set on it, and commit stores it before the next append.
        monthcrd.append();
        monthcrd.setValue(u"anno"_s, c.year);
        monthcrd.setValue(u"mese"_s, c.month);
        CardStore::RecordData(monthcrd, c.wt, c.wtk);
        if (!monthcrd.commit().ok())
            return false;
    }
    return true;
}

Record optionsOf(Database& db)
{
    auto all = db.selectAll(u"gmemory"_s);
    // A failed read and an empty table both give an empty Record, so a caller cannot tell them
    // apart from the result.
    return all && !all.value().isEmpty() ? all.value().first() : Record();
}

QString keyOf(const QString& org, const QString& name)
{
    // Two spellings of a worker meet in one key once blanks and case are gone: "ROSSI Mario" and
    // "rossi mario " at Clinica Sole both give "clinica sole|rossi mario". The organisation is
    // part of the key, so the same worker at Ospedale stays separate.
    return org.trimmed().toCaseFolded() + u'|' + name.trimmed().toCaseFolded();
}

} // namespace

class TestYearLedger : public QObject
{
    Q_OBJECT
private slots:
    void ledgerIsTheSumOfTheMonths_data();
    void ledgerIsTheSumOfTheMonths();
    void daysCountWhereTheyBelong_data();
    void daysCountWhereTheyBelong();
    void differencesAreFromTheTeamsMean();
    void textKeepsAnUnnamedOrganisationsRowsUnderTheHeadings();
};

void TestYearLedger::ledgerIsTheSumOfTheMonths_data()
{
    QTest::addColumn<QString>("backend");
    // One row per backend the test setup offers, so the whole comparison is repeated on each of
    // them.
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestYearLedger::ledgerIsTheSumOfTheMonths()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db));
    const Record options = optionsOf(*db);
    auto ledger = YearLedger::compute(*db, 2025, options);
    QVERIFY2(ledger.ok(), qPrintable(ledger.message()));
    // Months are listed in ascending order, and December is missing because its card belongs to
    // 2024.
    QCOMPARE(ledger.value().months, QVector<int>({ 1, 8, 11 }));

    // The synopsis of each month of 2025, added up per organisation and worker.
    struct Sum
    {
        std::array<int, ShiftStatistics::Kinds> n {};
        std::array<int, ShiftStatistics::Kinds> h {};
        qint64 cents = 0;
    };
    std::map<QString, Sum> sums;
    for (Card c : cards()) {
        if (c.year != 2025)
            continue;
        QSet<QDate> month;
        // compute is given the whole archive through the database, but ShowMonth works on one
        // month, so the dates are narrowed to the month of the card.
        for (const QDate& d : kArchive)
            if (d.year() == c.year && d.month() == c.month)
                month.insert(d);
        DayLabels dd;
        // Must come before count, which receives no dates: it can tell working from festive days
        // only by what ShowMonth has left in the arrays.
        MonthGrid::ShowMonth(c.year, c.month, month, c.wt, c.wtk, dd);
        for (const auto& row : ShiftStatistics::count(
                 c.wt, c.wtk, u"Clinica Sole"_s, u"Ospedale"_s, ShiftStatistics::ShiftValues::fromOptions(options))) {
            Sum& s = sums[keyOf(row.oac, row.turnista)];
            for (int k = 0; k < ShiftStatistics::Kinds; ++k) {
                s.n[k] += row.n[k];
                s.h[k] += row.h[k];
            }
            s.cents += row.totGenCents();
        }
    }
    QCOMPARE(ledger.value().rows.size(), int(sums.size()));
    for (const YearLedger::Row& row : ledger.value().rows) {
        const QString key = keyOf(row.oac, row.turnista);
        // Checked first because std::map::at throws on a key it does not hold. With the equal
        // sizes compared above, this also shows that the ledger has no row unknown to the
        // synopsis.
        QVERIFY2(sums.count(key), qPrintable(key));
        const Sum& s = sums.at(key);
        for (int k = 0; k < ShiftStatistics::Kinds; ++k) {
            QCOMPARE(row.counts[YearLedger::Working][k], s.n[k]);
            // The synopsis has one festive count per kind where the ledger has three. ROSSI's
            // nights of Saturday 4 January and holiday 15 August are 1 + 0 + 1 here, against 2 in
            // h.
            QCOMPARE(row.counts[YearLedger::Saturday][k] + row.counts[YearLedger::Sunday][k]
                    + row.counts[YearLedger::Holiday][k],
                s.h[k]);
        }
        QCOMPARE(row.valueCents, s.cents);
    }
    // The first form met names the row; organisations first, then workers.
    QCOMPARE(ledger.value().rows.at(0).oac, u"Clinica Sole"_s);
    QCOMPARE(ledger.value().rows.at(0).turnista, u"BIANCHI Luca"_s);
    QCOMPARE(ledger.value().rows.at(1).turnista, u"ROSSI Mario"_s);
    QCOMPARE(ledger.value().rows.last().oac, u"Ospedale"_s);

    // A year without cards is an empty ledger, not a failure.
    auto empty = YearLedger::compute(*db, 2023, options);
    QVERIFY(empty.ok());
    QVERIFY(empty.value().rows.isEmpty());
    QVERIFY(YearLedger::text(empty.value()).contains(u"nessun turno"_s));
}

void TestYearLedger::daysCountWhereTheyBelong_data()
{
    QTest::addColumn<QString>("oac");
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("count");
    QTest::newRow("a Saturday night") << u"Clinica Sole"_s << u"ROSSI Mario"_s << u"Sab_Not_Gua"_s << 1;
    QTest::newRow("a Sunday morning of the same worker in other case")
        << u"Clinica Sole"_s << u"ROSSI Mario"_s << u"Dom_Mat_Gua"_s << 1;
    QTest::newRow("15 August on a Friday is a holiday")
        << u"Clinica Sole"_s << u"ROSSI Mario"_s << u"Fes_Not_Gua"_s << 1;
    // The two nights are 4 January and 15 August 2025.
    QTest::newRow("the card of another year is left out") << u"Clinica Sole"_s << u"ROSSI Mario"_s << u"Notti"_s << 2;
    QTest::newRow("an archive holiday on a weekday") << u"Clinica Sole"_s << u"BIANCHI Luca"_s << u"Fes_Not_Gua"_s << 1;
    QTest::newRow("an archive holiday on a Sunday counts as holiday")
        << u"Clinica Sole"_s << u"VERDI Anna"_s << u"Fes_Not_Gua"_s << 1;
    QTest::newRow("so that Sunday has no night") << u"Clinica Sole"_s << u"VERDI Anna"_s << u"Dom_Not_Gua"_s << 0;
    QTest::newRow("a Sunday morning at the end of August")
        << u"Clinica Sole"_s << u"VERDI Anna"_s << u"Dom_Mat_Gua"_s << 1;
    QTest::newRow("a day past the month's end is a working day")
        << u"Ospedale"_s << u"GHOST"_s << u"Fer_Mat_Gua"_s << 1;
    // 16 August is a Saturday, 31 August a Sunday and 2 November an archive holiday. That last day
    // is also a Sunday, so a day counted in both groups would give 4.
    QTest::newRow("festive shifts add Saturdays, Sundays and holidays")
        << u"Clinica Sole"_s << u"VERDI Anna"_s << u"Festivi"_s << 3;
}

void TestYearLedger::daysCountWhereTheyBelong()
{
    QFETCH(QString, oac);
    QFETCH(QString, worker);
    QFETCH(QString, column);
    QFETCH(int, count);
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    auto db = ib->connect();
    QVERIFY(db);
    QVERIFY(fill(*db));
    auto ledger = YearLedger::compute(*db, 2025, optionsOf(*db));
    QVERIFY(ledger.ok());
    // indexOf gives -1 for a heading that does not exist, so a misspelt column in the data stops
    // at the next check.
    const int c = int(YearLedger::columnNames().indexOf(column));
    QVERIFY(c >= 0);
    for (const YearLedger::Row& row : ledger.value().rows) {
        // Names are compared exactly, unlike in keyOf, so the row must carry the spelling met
        // first. The return after the match leaves QFAIL for the case where no row fits.
        if (row.oac == oac && row.turnista == worker) {
            QCOMPARE(YearLedger::columnValue(row, c).toInt(), count);
            return;
        }
    }
    QFAIL("no such row");
}

void TestYearLedger::differencesAreFromTheTeamsMean()
{
    YearLedger::Ledger ledger;
    ledger.year = 2025;
    DayArray wt;
    DayArray wtk;
    // Clinica: ROSSI 3 shifts (nights on Saturday 1 and Sunday 2 March), BIANCHI 1 shift; Ospedale: VERDI alone.
    wt.setText(1, 3, u"ROSSI Mario"_s);
    wt.setText(2, 3, u"ROSSI Mario"_s);
    wt.setText(3, 1, u"ROSSI Mario"_s);
    wt.setText(3, 6, u"BIANCHI Luca"_s);
    wtk.setText(3, 1, u"VERDI Anna"_s);
    DayLabels dd;
    MonthGrid::ShowMonth(2025, 3, {}, wt, wtk, dd);
    ShiftStatistics::ShiftValues values;
    // Only nights, kind 4, have a value here. ROSSI's nights fall on a Saturday and a Sunday, so
    // they take the holiday value: 2 x 2500 = 5000 cents.
    values.working[4] = 1000;
    values.holiday[4] = 2500;
    YearLedger::addMonth(ledger, 3, wt, wtk, {}, u"Clinica"_s, u"Ospedale"_s, values);
    // Called once the months are in, because a mean needs the complete rows of a team. The rows
    // are read after it, with BIANCHI ahead of ROSSI although ROSSI was entered first.
    YearLedger::finish(ledger);
    QCOMPARE(ledger.rows.size(), 3);
    const YearLedger::Row& bianchi = ledger.rows.at(0);
    const YearLedger::Row& rossi = ledger.rows.at(1);
    const YearLedger::Row& verdi = ledger.rows.at(2);
    QCOMPARE(rossi.turnista, u"ROSSI Mario"_s);
    // The mean is taken within one organisation: (3 + 1) / 2 = 2 shifts, so ROSSI is at +1 and
    // BIANCHI at -1. Nights are 2 and 0 with mean 1, values 50.00 and 0.00 with mean 25.00. VERDI
    // is alone, so her own figures are the mean and her difference is 0.
    QCOMPARE(rossi.shiftsFromMean, 1.0);
    QCOMPARE(bianchi.shiftsFromMean, -1.0);
    QCOMPARE(rossi.nightsFromMean, 1.0);
    QCOMPARE(rossi.valueCents, 5000);
    QCOMPARE(rossi.valueFromMean, 25.0);
    QCOMPARE(bianchi.valueFromMean, -25.0);
    QCOMPARE(verdi.shiftsFromMean, 0.0);
    // The sheet keeps the differences as numbers with their sign.
    const auto sheet = YearLedger::sheet(ledger);
    const int diff = int(YearLedger::columnNames().indexOf(u"Scarto_Valore"_s));
    QCOMPARE(sheet.rows.at(0).at(diff).toDouble(), -25.0);
    QCOMPARE(sheet.rows.at(0).at(diff).typeId(), QMetaType::Double);
    // The line break in the searched text shows that this difference closes the CSV line, with a
    // decimal comma.
    QVERIFY(YearLedger::csv(ledger, Spreadsheet::CsvLocale::Italian).contains(u";-25,00\n"_s));
    // The print heads each group of days with the kinds in the synopsis order.
    const Report printed = YearLedger::report(ledger, QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    QStringList heads;
    // The ten columns after the first are two groups of five kinds, so the same five headings must
    // come twice.
    for (int c = 1; c <= 2 * ShiftStatistics::Kinds; ++c)
        heads << printed.columns.at(c).header;
    QCOMPARE(heads.join(u' '), u"MG MS PG PS NG MG MS PG PS NG"_s);
}

void TestYearLedger::textKeepsAnUnnamedOrganisationsRowsUnderTheHeadings()
{
    // The second organisation has no name in the global options: its rows start with an empty cell.
    YearLedger::Ledger ledger;
    ledger.year = 2025;
    DayArray wt;
    DayArray wtk;
    wt.setText(3, 1, u"ROSSI Mario"_s);
    wtk.setText(3, 1, u"VERDI Anna"_s);
    DayLabels dd;
    MonthGrid::ShowMonth(2025, 3, {}, wt, wtk, dd);
    YearLedger::addMonth(ledger, 3, wt, wtk, {}, u"Clinica"_s, QString(), {});
    YearLedger::finish(ledger);
    const QStringList lines = YearLedger::text(ledger).split(u'\n', Qt::SkipEmptyParts);
    // One heading line and two workers; empty lines are dropped by the split.
    QCOMPARE(lines.size(), 3);
    const qsizetype turnista = lines.at(0).indexOf(u"turnista"_s);
    const qsizetype turni = lines.at(0).indexOf(u"Turni"_s);
    for (const QString& worker : { u"ROSSI Mario"_s, u"VERDI Anna"_s }) {
        // QStringList::indexOf wants the expression to match a whole line, hence the .* on both
        // sides of the name.
        const QString line = lines.at(lines.indexOf(QRegularExpression(u".*"_s + worker + u".*"_s)));
        QCOMPARE(line.indexOf(worker), turnista);
        QCOMPARE(line.size(), lines.at(0).size()); // the last column ends where its heading does
        // "Turni" is five characters wide and the count is right-aligned under it, so one shift
        // reads as four blanks and a 1. If the empty organisation cell were dropped, VERDI's line
        // would shift left and miss this position.
        QCOMPARE(line.mid(turni, 5), u"    1"_s);
    }
}

QTEST_GUILESS_MAIN(TestYearLedger)
#include "tst_year_ledger.moc"
