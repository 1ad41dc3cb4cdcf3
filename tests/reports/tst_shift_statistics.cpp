/*
 * Checks how a month's card is counted into one row per organisation and worker, with working days
 * and holidays apart, and how those rows are kept in a StatusTable. Cells are written into two
 * DayArrays, MonthGrid sets the holiday flags, and count and sorted give the rows. The describe
 * functions flatten rows to text, so that expected results fit on one line of test data. Other
 * tests cover the table's own folder, the limit on old folders, and the names and values of the
 * synopsis columns.
 */
#include "reports/ShiftStatistics.h"
#include "reports/StatusTable.h"
#include "roster/MonthGrid.h"
#include "shell/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShiftStatistics;

using namespace Qt::StringLiterals;

namespace {

// "Clinica A|ROSSI Mario|1 0 0 1 0|15.00|0 0 0 0 0|0.00": organisation, worker, working-day counts
// (morning guard, morning service, afternoon guard, afternoon service, night guard), their total,
// then the same for holidays.
QString describe(const StatusRow& r)
{
    auto counts = [](const std::array<int, Kinds>& c) {
        QStringList s;
        for (int v : c)
            s << QString::number(v);
        return s.join(QLatin1Char(' '));
    };
    // The form of arg with several values fills all the places in one pass, so a name holding
    // something like "%2" would not be taken for a place.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(r.oac,
            r.turnista,
            counts(r.n),
            QString::number(r.n_totale(), 'f', 2),
            counts(r.h),
            QString::number(r.h_totale(), 'f', 2));
}

QStringList describe(const QVector<StatusRow>& rows)
{
    QStringList out;
    for (const StatusRow& r : rows)
        out << describe(r);
    return out;
}

// Turns amounts in whole units into the cents that ShiftValues holds, so 14.5 becomes 1450. A list
// shorter than Kinds leaves the rest at zero, because value returns 0 past the end.
ShiftValues valuesOf(const QList<double>& working, const QList<double>& holiday)
{
    ShiftValues v;
    for (int k = 0; k < Kinds; ++k) {
        // Rounded, not cut: a product such as 10.05 * 100 may land just below 1005 and would lose
        // a cent.
        v.working[k] = qRound64(working.value(k) * 100);
        v.holiday[k] = qRound64(holiday.value(k) * 100);
    }
    return v;
}

} // namespace

class TestShiftStatistics : public QObject
{
    Q_OBJECT
private slots:
    void countsTheCard_data();
    void countsTheCard();
    void statusTableKeepsRowsAndOrder();
    void keepsTheNewestWorkFolders();
    void columnsAreTheSynopsisNames();
};

// The amounts differ for each kind and between working days and holidays, so a shift counted in
// the wrong place changes the total as well as the counts.
void TestShiftStatistics::countsTheCard_data()
{
    QTest::addColumn<QString>("month"); // "2024-03": holiday flags as the month grid sets them
    QTest::addColumn<QStringList>("localHolidays");
    QTest::addColumn<QString>("orga");
    QTest::addColumn<QString>("orga01");
    QTest::addColumn<QStringList>("cells"); // page|day|column|text
    QTest::addColumn<QList<double>>("working"); // n_matg n_mats n_pomg n_poms n_notg
    QTest::addColumn<QList<double>>("holiday"); // h_ likewise
    QTest::addColumn<QStringList>("expected");

    const QList<double> work { 10, 11, 12, 13, 14.5 };
    const QList<double> feast { 20, 21, 22, 23, 24.25 };

    // 2024-03-04 is a Monday, 03-03 a Sunday.
    QTest::newRow("a worker in the morning guard and the afternoon service of one day counts once in each kind")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|4|1|ROSSI Mario"_s, u"g|4|7|ROSSI Mario"_s } << work << feast
        << QStringList { u"Clinica A|ROSSI Mario|1 0 0 1 0|23.00|0 0 0 0 0|0.00"_s };

    // Columns 1, 6, 2, 7 and 3 feed the five counts in that order, and 10 + 11 + 12 + 13 + 14.5
    // makes 60.50. Column 4 is the note: the name written there adds nothing.
    QTest::newRow("every slot kind lands in its own count")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|5|1|VERDI Anna"_s,
               u"g|5|2|VERDI Anna"_s,
               u"g|5|3|VERDI Anna"_s,
               u"g|6|6|VERDI Anna"_s,
               u"g|6|7|VERDI Anna"_s,
               u"g|6|4|VERDI Anna"_s }
        << work << feast << QStringList { u"Clinica A|VERDI Anna|1 1 1 1 1|60.50|0 0 0 0 0|0.00"_s };

    // Outer blanks and case are ignored when names are matched, but the row prints the first
    // spelling, trimmed. The total is 10 + 12 + 14.5 = 36.50.
    QTest::newRow("case and blank variants of a name count on one row that keeps the form met first")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|4|1|ROSSI Mario   "_s, u"g|5|2|  rossi mario"_s, u"g|6|3|Rossi MARIO"_s } << work << feast
        << QStringList { u"Clinica A|ROSSI Mario|1 0 1 0 1|36.50|0 0 0 0 0|0.00"_s };

    // Blanks inside a name do count: the spelling with two blanks makes a row of its own and sorts
    // first.
    QTest::newRow("names differing inside are two workers")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|4|1|ROSSI Mario"_s, u"g|5|1|ROSSI  Mario"_s } << work << feast
        << QStringList { u"Clinica A|ROSSI  Mario|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s,
               u"Clinica A|ROSSI Mario|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s };

    QTest::newRow("a worker of both organisations gets one row in each")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|4|1|BIANCHI Luca"_s, u"k|4|1|BIANCHI Luca"_s } << work << feast
        << QStringList { u"Clinica A|BIANCHI Luca|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s,
               u"Clinica B|BIANCHI Luca|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s };

    // The organisations are matched like the workers, without case or outer blanks, and the first
    // page's spelling stays. The two Monday mornings give 20.00 and the Sunday night 24.25 on the
    // holiday side.
    QTest::newRow("two organisations named alike add both pages up on one row")
        << u"2024-03"_s << QStringList() << u"Clinica Sole"_s << u"  CLINICA SOLE "_s
        << QStringList { u"g|4|1|BIANCHI Luca"_s, u"k|4|1|bianchi luca"_s, u"k|3|3|BIANCHI Luca"_s } << work << feast
        << QStringList { u"Clinica Sole|BIANCHI Luca|2 0 0 0 0|20.00|0 0 0 0 1|24.25"_s };

    QTest::newRow("a Sunday counts on the holiday side with the holiday value")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s << QStringList { u"g|3|1|ROSSI Mario"_s }
        << work << feast << QStringList { u"Clinica A|ROSSI Mario|0 0 0 0 0|0.00|1 0 0 0 0|20.00"_s };

    // 5 March 2024 is a Tuesday, so the date in the archive alone makes it a holiday, and it does
    // so for both pages.
    QTest::newRow("a weekday of the holidays archive counts on the holiday side of both pages")
        << u"2024-03"_s << QStringList { u"2024-03-05"_s } << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|5|2|ROSSI Mario"_s, u"k|5|6|NERI Ugo"_s } << work << feast
        << QStringList { u"Clinica A|ROSSI Mario|0 0 0 0 0|0.00|0 0 1 0 0|22.00"_s,
               u"Clinica B|NERI Ugo|0 0 0 0 0|0.00|0 1 0 0 0|21.00"_s };

    // No local holiday is given here and the day was a Tuesday in 2023, so the flag must come from
    // the month grid's own calendar.
    QTest::newRow("15 August counts as a holiday")
        << u"2023-08"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s << QStringList { u"g|15|1|ROSSI Mario"_s }
        << work << feast << QStringList { u"Clinica A|ROSSI Mario|0 0 0 0 0|0.00|1 0 0 0 0|20.00"_s };

    // February 2023 ends on the 28th, but the arrays have room for 31 days. What stands in days 30
    // and 31 is still counted, and never as a holiday.
    QTest::newRow("a slot past the end of the month counts as a working day")
        << u"2023-02"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|30|1|ROSSI Mario"_s, u"k|31|3|ROSSI Mario"_s } << work << feast
        << QStringList { u"Clinica A|ROSSI Mario|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s,
               u"Clinica B|ROSSI Mario|0 0 0 0 1|14.50|0 0 0 0 0|0.00"_s };

    // The rows depend on the slots and not on the money: a total of zero doesn't hide a worker.
    QTest::newRow("with every shift value at zero the counts appear and both totals stay zero")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|3|1|ROSSI Mario"_s, u"g|4|1|ROSSI Mario"_s } << QList<double> { 0, 0, 0, 0, 0 }
        << QList<double> { 0, 0, 0, 0, 0 } << QStringList { u"Clinica A|ROSSI Mario|1 0 0 0 0|0.00|1 0 0 0 0|0.00"_s };

    QTest::newRow("a card with no slot filled gives no rows")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s << QStringList { u"g|4|4|solo una nota"_s }
        << work << feast << QStringList();

    // The full text has 40 characters and left drops the last one. The three cells differ in case
    // and by a trailing blank, yet must come to 3 * 10 = 30.00 on one row.
    const QString longName = QStringLiteral("DELLA VALLE SANSEVERINO Maria Antonietta").left(39);
    QTest::newRow("a name longer than 35 characters counts on one row")
        << u"2024-03"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s
        << QStringList { u"g|4|1|"_s + longName, u"g|5|1|"_s + longName.toLower(), u"g|6|1|"_s + longName + u" "_s }
        << work << feast << QStringList { u"Clinica A|"_s + longName + u"|3 0 0 0 0|30.00|0 0 0 0 0|0.00"_s };

    // The second page's organisation comes first in the result, since "alfa" precedes "Beta" once
    // case is ignored; a plain comparison of character codes would put the capital B first. The
    // same holds for "bianchi" before "ZANNI".
    QTest::newRow("rows come by organisation, then worker, case ignored")
        << u"2024-03"_s << QStringList() << u"Beta"_s << u"alfa"_s
        << QStringList { u"k|4|1|ZANNI Pia"_s, u"g|4|1|ALBERTI Ada"_s, u"k|5|1|bianchi Ivo"_s } << work << feast
        << QStringList { u"alfa|bianchi Ivo|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s,
               u"alfa|ZANNI Pia|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s,
               u"Beta|ALBERTI Ada|1 0 0 0 0|10.00|0 0 0 0 0|0.00"_s };

    // 22 * 0.10 = 2.20 and 8 * 0.70 = 5.60. Neither 0.1 nor 0.7 is exact in binary, so the sums
    // are kept in cents to stay free of drift.
    QTest::newRow("values with cents add up exactly over a whole month")
        << u"2024-04"_s << QStringList() << u"Clinica A"_s << u"Clinica B"_s <<
        [] {
            QStringList s;
            for (int d = 1; d <= 30; ++d)
                s << QStringLiteral("g|%1|1|ROSSI Mario").arg(d);
            return s;
        }()
        << QList<double> { 0.1, 0, 0, 0, 0 } << QList<double> { 0.7, 0, 0, 0, 0 }
        << QStringList { u"Clinica A|ROSSI Mario|22 0 0 0 0|2.20|8 0 0 0 0|5.60"_s };
}

// Rebuilds the card from the text cells, lets the month grid flag the holidays and compares the
// counted rows.
void TestShiftStatistics::countsTheCard()
{
    QFETCH(QString, month);
    QFETCH(QStringList, localHolidays);
    QFETCH(QString, orga);
    QFETCH(QString, orga01);
    QFETCH(QStringList, cells);
    QFETCH(QList<double>, working);
    QFETCH(QList<double>, holiday);
    QFETCH(QStringList, expected);

    DayArray wt;
    DayArray wtk;
    for (const QString& slot : cells) {
        const QStringList p = slot.split(QLatin1Char('|'));
        // Bound by reference, so that the text below lands in the real page and not in a copy.
        DayArray& days = p.at(0) == QLatin1String("g") ? wt : wtk;
        days.setText(p.at(1).toInt(), p.at(2).toInt(), p.at(3));
    }
    QSet<QDate> local;
    for (const QString& d : localHolidays)
        local.insert(QDate::fromString(d, Qt::ISODate));
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    DayLabels dd;
    // Has to come before count: it sets the holiday flags in both pages, and without them a Sunday
    // would count as a working day.
    MonthGrid::ShowMonth(first.year(), first.month(), local, wt, wtk, dd);

    const QVector<StatusRow> rows = sorted(count(wt, wtk, orga, orga01, valuesOf(working, holiday)));
    QCOMPARE(describe(rows), expected);
}

// Sends rows through the table and back, and checks that they return in sorted order although they
// were filled in as counted.
void TestShiftStatistics::statusTableKeepsRowsAndOrder()
{
    // Declared before the tables, so it is destroyed after them and their files don't vanish while
    // they are in use.
    QTemporaryDir home;
    DayArray wt;
    DayArray wtk;
    wt.setText(2, 1, QStringLiteral("ZANNI Pia"));
    wt.setText(2, 2, QStringLiteral("ALBERTI Ada"));
    wtk.setText(3, 3, QStringLiteral("ALBERTI Ada"));
    // Set by hand, as no month grid runs here. It touches the first page only, so the shifts of
    // day 2 take the holiday amounts and the one on the second page stays a working day.
    wt.setHoliday(2, 1);
    const QVector<StatusRow> rows = count(wt,
        wtk,
        QStringLiteral("Clinica A"),
        QStringLiteral("Clinica B"),
        valuesOf({ 1.25, 0, 2.5, 0, 3.75 }, { 10.05, 0, 20.1, 0, 0 }));

    auto table = StatusTable::create(ProgramFolder::cacheFolder(home.path()));
    QVERIFY2(table.ok(), qPrintable(table.message()));
    QVERIFY(table.value()->folder().startsWith(ProgramFolder::cacheFolder(home.path())));
    QVERIFY(QFileInfo::exists(table.value()->file()));
    QVERIFY(table.value()->fill(rows).ok());
    auto back = table.value()->tlSinossi();
    QVERIFY2(back.ok(), qPrintable(back.message()));
    QCOMPARE(describe(back.value()), describe(sorted(rows)));
    // The same rows written out by hand: the comparison above would also pass if count itself were
    // wrong.
    QCOMPARE(describe(back.value()),
        (QStringList { u"Clinica A|ALBERTI Ada|0 0 0 0 0|0.00|0 0 1 0 0|20.10"_s,
            u"Clinica A|ZANNI Pia|0 0 0 0 0|0.00|1 0 0 0 0|10.05"_s,
            u"Clinica B|ALBERTI Ada|0 0 0 0 1|3.75|0 0 0 0 0|0.00"_s }));

    // A second opening gets a folder of its own; the first table stays as it was.
    auto second = StatusTable::create(ProgramFolder::cacheFolder(home.path()));
    QVERIFY(second.ok());
    QVERIFY(second.value()->folder() != table.value()->folder());
    // A new table starts empty, and the first keeps its three rows, so two open synopses don't
    // mix.
    QCOMPARE(second.value()->tlSinossi().value().size(), 0);
    QCOMPARE(table.value()->tlSinossi().value().size(), 3);
}

// Creating a table also clears old work folders. One old folder and 23 new ones make 24, of which
// the newest 20 must remain.
void TestShiftStatistics::keepsTheNewestWorkFolders()
{
    QTemporaryDir home;
    const QString cache = ProgramFolder::cacheFolder(home.path());
    // The digits after TLS read as a time in 1999, which makes this the oldest folder and the
    // first to go.
    QVERIFY(QDir().mkpath(QDir(cache).filePath(QStringLiteral("TLS19990101000000000_old"))));
    // Lacks the TLS prefix, so the clearing must leave it alone.
    QVERIFY(QDir().mkpath(QDir(cache).filePath(QStringLiteral("altro"))));
    QString last;
    for (int i = 0; i < 23; ++i) {
        // The table object ends with each pass of the loop, but its folder stays on the disk; that
        // is why a limit is needed.
        auto table = StatusTable::create(ProgramFolder::cacheFolder(home.path()));
        QVERIFY2(table.ok(), qPrintable(table.message()));
        last = table.value()->folder();
    }
    const QStringList work = QDir(cache).entryList({ QStringLiteral("TLS*") }, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(work.size(), 20);
    QVERIFY(QFileInfo(last).isDir());
    QVERIFY(!work.contains(QStringLiteral("TLS19990101000000000_old")));
    QVERIFY(QFileInfo(QDir(cache).filePath(QStringLiteral("altro"))).isDir());
}

// Fixes the order and the names of the columns, and that columnValue follows the same order. A
// column added to one has to be added to the other.
void TestShiftStatistics::columnsAreTheSynopsisNames()
{
    QCOMPARE(columnNames(),
        (QStringList { u"Struttura"_s,
            u"turnista"_s,
            u"Fer_Mat_Gua"_s,
            u"Fer_Mat_Ser"_s,
            u"Fer_Pom_Gua"_s,
            u"Fer_Pom_Ser"_s,
            u"Fer_Not_Gua"_s,
            u"n_totale"_s,
            u"Fes_Mat_Gua"_s,
            u"Fes_Mat_Ser"_s,
            u"Fes_Pom_Gua"_s,
            u"Fes_Pom_Ser"_s,
            u"Fes_Not_Gua"_s,
            u"h_totale"_s,
            u"Tot_Gen"_s }));
    StatusRow r;
    r.oac = QStringLiteral("A");
    r.turnista = QStringLiteral("ROSSI Mario");
    // Ten different counts, so two columns exchanged by mistake can't go unseen.
    r.n = { 1, 2, 3, 4, 5 };
    r.h = { 6, 7, 8, 9, 10 };
    r.nTotalCents = 150;
    r.hTotalCents = 275;
    QVariantList cells;
    for (int c = 0; c < columnNames().size(); ++c)
        cells << columnValue(r, c);
    // Cents come out as whole units, 150 as 1.5 and 275 as 2.75, and the last column is their sum,
    // 4.25. These fractions are exact in binary, so comparing them directly is sound.
    QCOMPARE(cells, (QVariantList { u"A"_s, u"ROSSI Mario"_s, 1, 2, 3, 4, 5, 1.5, 6, 7, 8, 9, 10, 2.75, 4.25 }));
}

QTEST_GUILESS_MAIN(TestShiftStatistics)
#include "tst_shift_statistics.moc"
