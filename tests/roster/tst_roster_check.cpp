#include "roster/RosterCheck.h"

#include "infobase/Record.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>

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

// Shift times from "page kind start end" entries, e.g. "B N 19:00 09:00".
ShiftTimes timesOf(const QStringList& entries)
{
    ShiftTimes times;
    for (const QString& e : entries) {
        const QStringList w = e.split(QLatin1Char(' '));
        const ShiftTimes::Kind kind = w.at(1) == QLatin1String("M") ? ShiftTimes::Kind::Morning
            : w.at(1) == QLatin1String("P")                         ? ShiftTimes::Kind::Afternoon
                                                                    : ShiftTimes::Kind::Night;
        times.set(w.at(0) == QLatin1String("A") ? 1 : 2, kind, ShiftTimes::parse(w.at(2)), ShiftTimes::parse(w.at(3)));
    }
    return times;
}

// The rules again, written apart from the program: minutes from 1 January 2027 (no change of
// summer time in January and February), each duty's stretch found by walking back over the minutes
// worked. Findings as "day page column KIND", the nights as "day NIGHTS".
struct ModelDuty
{
    int start = 0, end = 0;
    int dayIndex = 0; // days from 1 January
    bool night = false;
    bool context = false;
    QString where; // "day page column"
};

QSet<QString> model(QVector<ModelDuty> duties, int maxNights)
{
    std::stable_sort(
        duties.begin(), duties.end(), [](const ModelDuty& a, const ModelDuty& b) { return a.start < b.start; });
    QSet<QString> out;
    QSet<int> nightDays;
    for (const ModelDuty& d : duties) {
        if (d.night)
            nightDays.insert(d.dayIndex);
    }
    for (int j = 0; j < duties.size(); ++j) {
        const ModelDuty& d = duties.at(j);
        if (d.context)
            continue;
        if (d.end - d.start > 13 * 60)
            out << d.where + u" LONG"_s;
        int before = -1;
        for (int i = 0; i < j; ++i) {
            if (d.start < duties.at(i).end)
                out << d.where + u" OVERLAP"_s;
            before = std::max(before, duties.at(i).end);
        }
        if (j > 0 && d.start == before) {
            int blockStart = d.start;
            for (bool grew = true; grew;) {
                grew = false;
                for (int i = 0; i < j; ++i) {
                    if (duties.at(i).start < blockStart && duties.at(i).end >= blockStart) {
                        blockStart = duties.at(i).start;
                        grew = true;
                    }
                }
            }
            if (d.end - blockStart > 13 * 60)
                out << d.where + u" STRETCH"_s;
        } else if (j > 0 && d.start > before && d.start - before < 11 * 60) {
            out << d.where + u" REST"_s;
        }
        if (d.night) {
            int run = 0;
            while (nightDays.contains(d.dayIndex - run))
                ++run;
            if (run > maxNights)
                out << d.where.section(u' ', 0, 0) + u" NIGHTS"_s;
        }
    }
    return out;
}

QSet<QString> kinds(const QVector<RosterProblem>& problems)
{
    QSet<QString> out;
    for (const RosterProblem& p : problems) {
        if (p.worker.isEmpty() || p.problem.startsWith(u"Turnista assente"_s))
            continue;
        const QString where = u"%1 %2 %3"_s.arg(p.day).arg(QChar::fromLatin1(p.page)).arg(p.column);
        if (p.problem.startsWith(u"Orario sovrapposto"_s))
            out << where + u" OVERLAP"_s;
        else if (p.problem.startsWith(u"Riposo di"_s))
            out << where + u" REST"_s;
        else if (p.problem.contains(u"di servizio di fila"_s))
            out << where + u" STRETCH"_s;
        else if (p.problem.startsWith(u"Turno di "_s))
            out << where + u" LONG"_s;
        else if (p.problem.contains(u"notti di fila"_s))
            out << u"%1 NIGHTS"_s.arg(p.day);
        else
            out << where + u" ?"_s + p.problem;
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
    void acrossMonthsAndLongDuties_data();
    void acrossMonthsAndLongDuties();
    void agreesWithAModelOfTheRules();
    void onePlannerQuestionPerDuty();
    void emptyGuardsAndAbsences();
    void wishes_data();
    void wishes();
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

void TestRosterCheck::acrossMonthsAndLongDuties_data()
{
    QTest::addColumn<QStringList>("january"); // the stored card of the month before
    QTest::addColumn<QStringList>("february");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("a night on 31 January and a morning on 1 February")
        << QStringList { u"31 A 3 ROSSI Mario"_s } << QStringList { u"1 B 1 ROSSI Mario"_s } << QStringList {}
        << QStringList { u"1 B 1 ROSSI Mario: 18 ore di servizio di fila dopo Notte Guardia di A del 31-01: meno di "_s
                         u"11 ore di riposo nelle 24 ore"_s };
    QTest::newRow("a night on 31 January and an afternoon on 1 February")
        << QStringList { u"31 B 3 ROSSI Mario"_s } << QStringList { u"1 A 2 ROSSI Mario"_s } << QStringList {}
        << QStringList { u"1 A 2 ROSSI Mario: Riposo di 6 ore dopo Notte Guardia di B del 31-01 (almeno 11 ore)"_s };
    QTest::newRow("nights from 29 January to 2 February are five in a row")
        << QStringList { u"29 A 3 ROSSI Mario"_s, u"30 A 3 ROSSI Mario"_s, u"31 B 3 ROSSI Mario"_s }
        << QStringList { u"1 A 3 ROSSI Mario"_s, u"2 A 3 ROSSI Mario"_s } << QStringList {}
        << QStringList { u"1 A 3 ROSSI Mario: 4 notti di fila (al massimo 3)"_s,
               u"2 A 3 ROSSI Mario: 5 notti di fila (al massimo 3)"_s };
    QTest::newRow("the month before keeps its own problems")
        << QStringList { u"28 A 3 ROSSI Mario"_s, u"29 A 1 ROSSI Mario"_s, u"30 A 3 ROSSI Mario"_s }
        << QStringList { u"2 A 1 ROSSI Mario"_s } << QStringList {} << QStringList {};
    QTest::newRow("a night of 14 hours by itself")
        << QStringList {} << QStringList { u"5 B 3 ROSSI Mario"_s } << QStringList { u"B N 19:00 09:00"_s }
        << QStringList { u"5 B 3 ROSSI Mario: Turno di 14 ore (al massimo 13 ore di fila)"_s };
    QTest::newRow("a long night of the month before is its own card's")
        << QStringList { u"31 B 3 ROSSI Mario"_s } << QStringList {} << QStringList { u"B N 19:00 09:00"_s }
        << QStringList {};
    QTest::newRow("a duty of 13 hours and a half")
        << QStringList {} << QStringList { u"5 A 1 ROSSI Mario"_s } << QStringList { u"A M 07:00 20:30"_s }
        << QStringList { u"5 A 1 ROSSI Mario: Turno di 13 ore e 30 minuti (al massimo 13 ore di fila)"_s };
    QTest::newRow("13 hours are allowed") << QStringList {} << QStringList { u"5 B 3 ROSSI Mario"_s }
                                          << QStringList { u"B N 19:00 08:00"_s } << QStringList {};
    QTest::newRow("one minute is one minute")
        << QStringList {} << QStringList { u"5 A 3 ROSSI Mario"_s, u"6 B 2 ROSSI Mario"_s }
        << QStringList { u"B P 18:01 22:00"_s }
        << QStringList {
               u"6 B 2 ROSSI Mario: Riposo di 10 ore e 1 minuto dopo Notte Guardia di A del 05-02 (almeno 11 ore)"_s
           };
}

void TestRosterCheck::acrossMonthsAndLongDuties()
{
    QFETCH(QStringList, january);
    QFETCH(QStringList, february);
    QFETCH(QStringList, times);
    QFETCH(QStringList, problems);
    RosterCheck::Options options;
    options.times = timesOf(times);
    options.before.emplace();
    fill(january, options.before->wt, options.before->wtk);
    DayArray wt, wtk;
    fill(february, wt, wtk);
    QCOMPARE(shown(RosterCheck::check(2027, 2, wt, wtk, options), false), problems);
}

void TestRosterCheck::agreesWithAModelOfTheRules()
{
    // Cards drawn at random, the same every run: three workers over the end of January and the whole
    // of February, with a B night of 14 hours and an afternoon that touches it.
    const QStringList workers { u"ROSSI Mario"_s, u"VERDI Anna"_s, u"BIANCHI Laura"_s };
    const QStringList times { u"B N 19:00 09:00"_s, u"B P 13:00 19:00"_s };
    const ShiftTimes shiftTimes = timesOf(times);
    QRandomGenerator random(20270201);
    for (int round = 0; round < 300; ++round) {
        const int maxNights = 1 + int(random.bounded(3));
        RosterCheck::Options options;
        options.times = shiftTimes;
        options.maxNights = maxNights;
        options.before.emplace();
        DayArray wt, wtk;
        QHash<QString, QVector<ModelDuty>> byWorker;
        for (int month : { 1, 2 }) {
            for (int day = month == 1 ? 20 : 1; day <= (month == 1 ? 31 : 28); ++day) {
                for (char page : { 'A', 'B' }) {
                    for (int column : { 1, 2, 3, 6, 7 }) {
                        if (random.bounded(100) >= 14)
                            continue;
                        const QString name = workers.at(int(random.bounded(qsizetype(workers.size()))));
                        DayArray& days = month == 1 ? (page == 'A' ? options.before->wt : options.before->wtk)
                                                    : (page == 'A' ? wt : wtk);
                        days.setText(day, column, name);
                        const int dayIndex = (month == 1 ? 0 : 31) + day - 1;
                        const ShiftTimes::Kind kind = column == 3 ? ShiftTimes::Kind::Night
                            : column == 1 || column == 6          ? ShiftTimes::Kind::Morning
                                                                  : ShiftTimes::Kind::Afternoon;
                        const int org = page == 'A' ? 1 : 2;
                        const QTime from = shiftTimes.start(org, kind), to = shiftTimes.end(org, kind);
                        const int start = dayIndex * 1440 + from.hour() * 60 + from.minute();
                        int end = dayIndex * 1440 + to.hour() * 60 + to.minute();
                        if (end <= start)
                            end += 1440;
                        byWorker[name].push_back({ start,
                            end,
                            dayIndex,
                            column == 3,
                            month == 1,
                            u"%1 %2 %3"_s.arg(day).arg(QChar::fromLatin1(page)).arg(column) });
                    }
                }
            }
        }
        QSet<QString> expected;
        for (const auto& duties : std::as_const(byWorker))
            expected += model(duties, maxNights);
        const QSet<QString> found = kinds(RosterCheck::check(2027, 2, wt, wtk, options));
        if (found != expected) {
            QStringList missing = QStringList((expected - found).values()),
                        extra = QStringList((found - expected).values());
            missing.sort();
            extra.sort();
            QFAIL(qPrintable(u"round %1: the model finds [%2], the check also [%3]"_s.arg(round).arg(
                missing.join(u", "_s), extra.join(u", "_s))));
        }
    }
}

void TestRosterCheck::onePlannerQuestionPerDuty()
{
    // A planner asks the same rules whether one more duty fits a worker's month.
    const ShiftTimes times;
    const auto duty = [&](int day, int column) {
        const QDate date(2027, 2, day);
        const ShiftTimes::Period p = times.slotPeriod(date, 1, column);
        return WorkRules::Duty { p.start, p.end, date, column == 3, false };
    };
    const QVector<WorkRules::Duty> month { duty(1, 3), duty(2, 3), duty(3, 3), duty(10, 1) };
    QVERIFY(WorkRules::breachesOf(month, duty(6, 1)).isEmpty());
    const auto fourth = WorkRules::breachesOf(month, duty(4, 3));
    QCOMPARE(fourth.size(), 1);
    QCOMPARE(fourth.first().breach, WorkRules::Breach::Nights);
    QCOMPARE(fourth.first().duty, int(month.size()));
    // An afternoon the day before a morning leaves 12 hours; a night before it, none.
    QVERIFY(WorkRules::breachesOf(month, duty(9, 2)).isEmpty());
    const auto night = WorkRules::breachesOf(month, duty(9, 3));
    QCOMPARE(night.size(), 1);
    QCOMPARE(night.first().breach, WorkRules::Breach::LongStretch);
    QCOMPARE(night.first().duty, 3); // the morning after it is the one that no longer fits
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

void TestRosterCheck::wishes_data()
{
    QTest::addColumn<QStringList>("card"); // "day page column name"
    QTest::addColumn<QStringList>("wishes"); // "day kind" of ROSSI Mario
    QTest::addColumn<QStringList>("found"); // with "(nota)" for a note
    QTest::newRow("a duty on a day not available")
        << QStringList { u"5 B 6 ROSSI Mario"_s } << QStringList { u"5 Non disponibile"_s }
        << QStringList { u"5 B 6 ROSSI Mario: Desiderio non rispettato: Non disponibile"_s };
    QTest::newRow("a day he would have off")
        << QStringList { u"5 A 1 ROSSI Mario"_s, u"6 A 1 ROSSI Mario"_s } << QStringList { u"6 Preferisce Libero"_s }
        << QStringList { u"6 A 1 ROSSI Mario: Nota: desiderio non soddisfatto: Preferisce Libero (nota)"_s };
    QTest::newRow("the night he wished, at either organisation")
        << QStringList { u"5 B 3 rossi mario"_s } << QStringList { u"5 Preferisce Notte"_s } << QStringList {};
    QTest::newRow("a morning instead of the night")
        << QStringList { u"5 A 1 ROSSI Mario"_s } << QStringList { u"5 Preferisce Notte"_s }
        << QStringList { u"5 A 1 ROSSI Mario: Nota: desiderio non soddisfatto: Preferisce Notte (nota)"_s };
    QTest::newRow("no duty on the day he wished to work")
        << QStringList {} << QStringList { u"5 Preferisce Mattino"_s, u"6 Preferisce Libero"_s }
        << QStringList { u"5 A 0 ROSSI Mario: Nota: desiderio non soddisfatto: Preferisce Mattino (nota)"_s };
}

void TestRosterCheck::wishes()
{
    QFETCH(QStringList, card);
    QFETCH(QStringList, wishes);
    QFETCH(QStringList, found);
    DayArray wt, wtk;
    fill(card, wt, wtk);
    RosterCheck::Options options;
    MonthWishes& mine = options.wishes[u"ROSSI Mario"_s];
    for (const QString& w : wishes)
        QVERIFY(mine.take(w.section(QLatin1Char(' '), 0, 0).toInt(), w.section(QLatin1Char(' '), 1), {}));
    QStringList got;
    for (const RosterProblem& p : RosterCheck::check(2027, 2, wt, wtk, options)) {
        if (!p.worker.isEmpty())
            got << u"%1 %2 %3 %4: %5%6"_s.arg(p.day)
                       .arg(QChar::fromLatin1(p.page))
                       .arg(p.column)
                       .arg(p.worker, p.problem, p.note ? u" (nota)"_s : QString());
    }
    QCOMPARE(got, found);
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
