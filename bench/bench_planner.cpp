// The planner on a month of 30 workers solved to its proven optimum, and of 200 workers to a proven
// gap of 1 %: the goals are at most 1 s and 10 s. The peak memory of the process is reported with
// each (ru_maxrss, KiB).
#include "roster/Planner.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// A month of March 2027 whose start card has holes, people away on their own duties and an unequal
// year behind it, from a fixed seed.
Planner::Input instance(int workers)
{
    QRandomGenerator rng(20270301u + quint32(workers));
    Planner::Input in;
    in.year = 2027;
    in.month = 3;
    in.timeLimit = 60;
    for (int w = 0; w < workers; ++w) {
        Planner::Worker k;
        k.code = w + 1;
        k.name = QStringLiteral("TURNISTA%1 Nome").arg(w, 3, 10, QLatin1Char('0'));
        for (int o = 0; o < 2; ++o)
            k.ledger[o] = { int(rng.bounded(10)), int(rng.bounded(5)), int(rng.bounded(5)), int(rng.bounded(2)) };
        in.workers.push_back(k);
    }
    const QDate first(in.year, in.month, 1);
    int next = 0;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const int dow = first.addDays(d - 1).dayOfWeek();
        in.dayLoad[d] = dow == 6 ? Planner::Saturdays : dow == 7 ? Planner::Sundays : -1;
        for (char page : { 'A', 'B' }) {
            for (int column : { 1, 2, 3 }) {
                const int w = (next++ * 7) % workers;
                if (rng.bounded(6) == 0)
                    continue; // a hole
                (page == 'A' ? in.wt : in.wtk).setText(d, column, in.workers.at(w).name);
                if (rng.bounded(10) == 0)
                    in.workers[w].away.insert(d, QStringLiteral("Ferie"));
            }
        }
    }
    return in;
}

void plan(benchmark::State& state, int workers, double gap)
{
    Planner::Input in = instance(workers);
    in.gapTarget = gap;
    Planner::Result result;
    for (auto _ : state) {
        result = Planner::solve(in);
        benchmark::DoNotOptimize(result.objective);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["gap_pct"] = result.gap * 100;
    state.counters["optimal"] = result.status == Planner::Result::Status::Optimal ? 1 : 0;
    state.counters["peak_KiB"] = double(usage.ru_maxrss);
    if (!result.ok())
        state.SkipWithError("nessun turno trovato");
}

void BM_Plan30Optimum(benchmark::State& state) { plan(state, 30, 0); }
void BM_Plan200Gap1(benchmark::State& state) { plan(state, 200, 0.01); }

} // namespace

BENCHMARK(BM_Plan30Optimum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plan200Gap1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
