// `brivo-cli card list` as the command runs (login included), on 12 cards, 360 and 1,200: the list
// should cost little more on a hundred years of cards than on one.
#include "BenchData.h"

#include "cli/Cli.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Runs the whole command in-process on one folder. The argument list, and with it the password
// file, is made before the timed loop.
void cardList(benchmark::State& state, QString home)
{
    const QStringList args { QStringLiteral("--home"),
        home,
        QStringLiteral("card"),
        QStringLiteral("list"),
        QStringLiteral("--user"),
        BenchData::kUser,
        QStringLiteral("--password-file"),
        BenchData::passwordFile() };
    for (auto _ : state) {
        // New strings for each run, so that output does not pile up from one iteration to the
        // next.
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        if (runCli(args, out, err) != 0)
            state.SkipWithError(qPrintable(errText));
        benchmark::DoNotOptimize(outText);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("fendra"));
    QCoreApplication::setApplicationName(QStringLiteral("brivo"));
    benchmark::Initialize(&argc, argv);
    // Folders are fetched, and built if need be, before any measure is registered, so that the
    // building is not timed. The application object must exist by then, as home may open
    // databases.
    const QString big = BenchData::home(BenchData::kHomeVariable);
    const QString small = BenchData::home(BenchData::kSmallHomeVariable);
    const QString large = BenchData::home(BenchData::kLargeHomeVariable);
    // One missing data set stops the program before anything is measured.
    if (big.isEmpty() || small.isEmpty() || large.isEmpty())
        return 1;
    benchmark::RegisterBenchmark("BM_CardList/1200", cardList, large)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CardList/360", cardList, big)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CardList/12", cardList, small)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
