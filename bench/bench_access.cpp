// One password check as a login makes it: the Argon2id verify at 19 MiB and 2 passes (its cost is
// the point: about 30 ms here, while failed attempts are held back by the wait between them), the
// older numeric digest beside it for comparison.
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
