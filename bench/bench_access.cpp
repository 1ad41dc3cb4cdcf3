// One password check as a login makes it: the Argon2id verify (its cost is the point, and it
// should sit between 0.1 and 0.5 s), the older numeric digest beside it for comparison.
#include "access/PasswordHash.h"
#include "access/Sac.h"

#include <benchmark/benchmark.h>

#include <QDate>

static void argon2idVerify(benchmark::State& state)
{
    const QString stored = PasswordHash::hash(QStringLiteral("UNA CHIAVE"));
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::verify(stored, QStringLiteral("UNA CHIAVE")));
}
BENCHMARK(argon2idVerify)->Unit(benchmark::kMillisecond)->Iterations(5);

static void argon2idHash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::hash(QStringLiteral("UNA CHIAVE")));
}
BENCHMARK(argon2idHash)->Unit(benchmark::kMillisecond)->Iterations(5);

static void olderDigest(benchmark::State& state)
{
    const QDate day(2011, 10, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(SAC_CRYPTOR(QStringLiteral("UNA CHIAVE"), day, QStringLiteral("14:35:27")));
}
BENCHMARK(olderDigest);

BENCHMARK_MAIN();
