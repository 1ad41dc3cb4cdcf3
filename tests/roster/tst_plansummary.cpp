#include "roster/PlanSummary.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The figures a plan's preview shows: the spread of the loads among the workers allowed on each
// organisation, the year so far included, and the soft wishes met.
class TestPlanSummary : public QObject
{
    Q_OBJECT
private slots:
    void theSpreadCountsTheYearAndOnlyThoseAllowed();
    void softWishesAreMetByTheirShiftOrByADayOff();
};

namespace {
Planner::Input twoWorkers()
{
    Planner::Input in;
    in.year = 2019;
    in.month = 9;
    in.dayLoad.fill(-1);
    in.dayLoad[1] = Planner::Sundays; // Sunday 1 September
    in.dayLoad[7] = Planner::Saturdays;
    Planner::Worker a;
    a.code = 1;
    a.name = u"ROSSI Mario"_s;
    Planner::Worker b = a;
    b.code = 2;
    b.name = u"BIANCHI Laura"_s;
    in.workers = { a, b };
    return in;
}
} // namespace

void TestPlanSummary::theSpreadCountsTheYearAndOnlyThoseAllowed()
{
    Planner::Input in = twoWorkers();
    in.workers[1].ledger[0][Planner::Nights] = 3; // BIANCHI's nights at A up to August
    DayArray wt, wtk;
    wt.setText(1, DayArray::NightGuard, u"ROSSI Mario"_s); // a night on a Sunday
    wt.setText(2, DayArray::NightGuard, u"ROSSI Mario"_s);
    wt.setText(7, DayArray::MorningGuard, u"BIANCHI Laura"_s);
    const PlanSummary::Figures f = PlanSummary::of(in, wt, wtk);
    QCOMPARE(f.spread[0][Planner::Nights], 1); // 3 against 2
    QCOMPARE(f.spread[0][Planner::Sundays], 1);
    QCOMPARE(f.spread[0][Planner::Saturdays], 1);
    QCOMPARE(PlanSummary::spreadText(f.spread[0]), u"1/1/1/0"_s);
    QCOMPARE(f.spread[1], (std::array<int, Planner::Loads> {}));

    // One kept off A is no measure of A's balance.
    in.workers[1].organisations = { false, true };
    QCOMPARE(PlanSummary::of(in, wt, wtk).spread[0][Planner::Nights], 0);
}

void TestPlanSummary::softWishesAreMetByTheirShiftOrByADayOff()
{
    Planner::Input in = twoWorkers();
    in.workers[0].wishes.preferFree = { 3, 4 };
    in.workers[1].wishes.preferKind = { { 5, int(ShiftTimes::Kind::Night) }, { 6, int(ShiftTimes::Kind::Morning) } };
    DayArray wt, wtk;
    wt.setText(3, DayArray::MorningGuard, u"ROSSI Mario"_s); // not free on the 3rd
    wtk.setText(5, DayArray::NightGuard, u"BIANCHI Laura"_s); // her night on the 5th, at B
    wt.setText(6, DayArray::AfternoonGuard, u"BIANCHI Laura"_s); // an afternoon, not the morning
    const PlanSummary::Figures f = PlanSummary::of(in, wt, wtk);
    QCOMPARE(f.wishes, 4);
    QCOMPARE(f.wishesMet, 2);
}

QTEST_GUILESS_MAIN(TestPlanSummary)
#include "tst_plansummary.moc"
