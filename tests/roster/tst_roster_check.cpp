/*
 * Checks the problems that RosterCheck finds in a month's card: too little rest, overlapping
 * hours, too many nights in a row, uncovered guards and absent workers. The cards are built in
 * memory, with page A in wt and page B in wtk, and no database is opened. Each problem is turned
 * into one line of text, so the tests compare both the wording and the order. The limit of nights
 * comes in through the options, and the last test reads it from a record.
 */
#include "roster/RosterCheck.h"

#include "infobase/Record.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A small card of February 2027 from "day page column name" entries, e.g. "5 A 3 ROSSI Mario".
void fill(const QStringList& entries, DayArray& wt, DayArray& wtk)
{
    // An entry is cut at its blanks: the first three parts are day, page and column, and the rest
    // is joined again as the name. Empty parts are kept, so "5 A 1 rossi mario " still ends in a
    // blank when it reaches the cell.
    for (const QString& e : entries) {
        const QStringList w = e.split(QLatin1Char(' '));
        DayArray& days = w.at(1) == QLatin1String("A") ? wt : wtk;
        days.setText(w.at(0).toInt(), w.at(2).toInt(), w.mid(3).join(QLatin1Char(' ')));
    }
}

QStringList shown(const QVector<RosterProblem>& problems, bool withEmptyGuards)
{
    QStringList out;
    for (const RosterProblem& p : problems) {
        // Uncovered guards have no worker. The small cards leave nearly every guard empty, so
        // these problems would bury the ones a test is about.
        if (!withEmptyGuards && p.worker.isEmpty())
            continue;
        out << QStringLiteral("%1 %2 %3 %4: %5")
                   .arg(p.day)
                   .arg(QChar::fromLatin1(p.page))
                   .arg(p.column)
                   .arg(p.worker, p.problem);
    }
    return out;
}

} // namespace

class TestRosterCheck : public QObject
{
    Q_OBJECT
private slots:
    void restAndOverlap_data();
    void restAndOverlap();
    void emptyGuardsAndAbsences();
    void maxNightsOption();
};

// The hours behind these rows are 08-14 for a morning, 14-20 for an afternoon and 20-08 for a
// night, the same for guards and services. Both pages count together, because one person may work
// for both organisations.
void TestRosterCheck::restAndOverlap_data()
{
    QTest::addColumn<QStringList>("card");
    QTest::addColumn<int>("maxNights");
    QTest::addColumn<QStringList>("problems");
    // The night ends at 08 exactly when the morning begins, so the two form one stretch of 12 + 6
    // = 18 hours. That leaves 6 of the 24 hours for rest where 11 are asked.
    QTest::newRow("a night guard followed by a morning guard at the other organisation")
        << QStringList { u"5 A 3 ROSSI Mario"_s, u"6 B 1 ROSSI Mario"_s } << 3
        << QStringList { u"6 B 1 ROSSI Mario: 18 ore di servizio di fila dopo Notte Guardia di A del 05-02: meno di "_s
                         u"11 ore di riposo nelle 24 ore"_s };
    // From 08 to 14 there are 6 hours between the shifts, so this is reported as a short rest and
    // not as one long stretch.
    QTest::newRow("a night and the next afternoon leave 6 hours of rest")
        << QStringList { u"5 A 3 ROSSI Mario"_s, u"6 B 2 ROSSI Mario"_s } << 3
        << QStringList { u"6 B 2 ROSSI Mario: Riposo di 6 ore dopo Notte Guardia di A del 05-02 (almeno 11 ore)"_s };
    // 08 to 20 without a break is 12 hours, which leaves 12 for rest.
    QTest::newRow("a morning and an afternoon of one day are one stretch with rest enough")
        << QStringList { u"5 A 1 ROSSI Mario"_s, u"5 A 7 ROSSI Mario"_s } << 3 << QStringList {};
    QTest::newRow("an afternoon and the next morning leave 12 hours")
        << QStringList { u"5 A 2 ROSSI Mario"_s, u"6 B 6 ROSSI Mario"_s } << 3 << QStringList {};
    QTest::newRow("the same hours at both organisations overlap")
        << QStringList { u"5 A 1 ROSSI Mario"_s, u"5 B 6 ROSSI Mario"_s } << 3
        << QStringList { u"5 B 6 ROSSI Mario: Orario sovrapposto a Mattino Guardia di A del 05-02"_s };
    // The second name differs in case and ends in a blank, yet counts as the same worker. The
    // problem is put on the service and refers to the guard, although the service was entered
    // first, and it shows the name as typed in the service's cell.
    QTest::newRow("a guard and a service of one morning at one organisation overlap")
        << QStringList { u"5 A 6 ROSSI Mario"_s, u"5 A 1 rossi mario "_s } << 3
        << QStringList { u"5 A 6 ROSSI Mario: Orario sovrapposto a Mattino Guardia di A del 05-02"_s };
    QTest::newRow("two workers at the same hours are no problem")
        << QStringList { u"5 A 1 ROSSI Mario"_s, u"5 B 1 VERDI Anna"_s } << 3 << QStringList {};
    // Only the night that passes the limit is reported, not the three before it. The night on page
    // B continues the run begun on page A.
    QTest::newRow("a fourth night in a row, across both organisations") << QStringList {
        u"1 A 3 ROSSI Mario"_s, u"2 A 3 ROSSI Mario"_s, u"3 B 3 ROSSI Mario"_s, u"4 A 3 ROSSI Mario"_s
    } << 3 << QStringList { u"4 A 3 ROSSI Mario: 4 notti di fila (al massimo 3)"_s };
    QTest::newRow("three nights in a row are allowed, and a night off starts again") << QStringList {
        u"1 A 3 ROSSI Mario"_s, u"2 A 3 ROSSI Mario"_s, u"3 B 3 ROSSI Mario"_s, u"5 A 3 ROSSI Mario"_s
    } << 3 << QStringList {};
    QTest::newRow("the limit of the options holds")
        << QStringList { u"1 A 3 ROSSI Mario"_s, u"2 A 3 ROSSI Mario"_s, u"3 B 3 ROSSI Mario"_s } << 2
        << QStringList { u"3 B 3 ROSSI Mario: 3 notti di fila (al massimo 2)"_s };
}

void TestRosterCheck::restAndOverlap()
{
    QFETCH(QStringList, card);
    QFETCH(int, maxNights);
    QFETCH(QStringList, problems);
    DayArray wt, wtk;
    fill(card, wt, wtk);
    RosterCheck::Options options;
    options.maxNights = maxNights;
    QCOMPARE(shown(RosterCheck::check(2027, 2, wt, wtk, options), false), problems);
}

void TestRosterCheck::emptyGuardsAndAbsences()
{
    DayArray wt, wtk;
    for (int day = 1; day <= 28; ++day) {
        for (int column = 1; column <= 3; ++column) {
            // Every guard gets a name of its own, such as A11 or B283, so that no one works twice
            // and no rest problem mixes with the two expected ones.
            wt.setText(day, column, QStringLiteral("A%1").arg(day * 10 + column));
            wtk.setText(day, column, QStringLiteral("B%1").arg(day * 10 + column));
        }
    }
    // One guard on page B is emptied again. The service columns 6 and 7 stay empty almost
    // everywhere, and the expected list shows that this is no problem.
    wtk.setText(14, 2, QString());
    wt.setText(9, 6, QStringLiteral("BIANCHI Laura"));
    RosterCheck::Options options;
    options.organisations = { QStringLiteral("Clinica Sole"), QStringLiteral("Ospedale Civile") };
    // The check asks this function about a cell and its day; an empty answer means that the worker
    // is present.
    options.absenceOf = [](int day, const QString& cell) {
        return day == 9 && cell == QLatin1String("BIANCHI Laura") ? QStringLiteral("Ferie Anno Corrente dal 08-02-2027")
                                                                  : QString();
    };
    QCOMPARE(shown(RosterCheck::check(2027, 2, wt, wtk, options), true),
        (QStringList { u"9 A 6 BIANCHI Laura: Turnista assente: Ferie Anno Corrente dal 08-02-2027"_s,
            u"14 B 2 : Turno di guardia scoperto"_s }));
}

void TestRosterCheck::maxNightsOption()
{
    // A record without any fields must not break the reading: the built-in limit is used.
    QCOMPARE(RosterCheck::maxNights(Record()), RosterCheck::kDefaultMaxNights);
    Record options(&Schema::gmemory());
    QCOMPARE(RosterCheck::maxNights(options), 3); // a base whose options never set it
    // Once the field holds a number, that number wins over the fallback.
    options.setValue(RosterCheck::maxNightsField(), 5);
    QCOMPARE(RosterCheck::maxNights(options), 5);
}

QTEST_GUILESS_MAIN(TestRosterCheck)
#include "tst_roster_check.moc"
