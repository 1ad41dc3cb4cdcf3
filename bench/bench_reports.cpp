// The reports on a card of the bench data set: the worksheet PDF and the shift statistics, each
// beside its floor (a bare one-page PDF of the same texts; a plain count of the same slots), and the
// publication of the shifts.
#include "BarePage.h"
#include "BenchData.h"

#include "archives/HolidayArchive.h"
#include "infobase/Cursor.h"
#include "reports/ReportLayouts.h"
#include "reports/Publication.h"
#include "reports/ReportPainter.h"
#include "reports/ShiftStatistics.h"
#include "reports/StatusTable.h"
#include "shell/ProgramFolder.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"
#include "shell/Session.h"

#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// The month must lie within the data set's years, 1995 to 2024, or main finds no card and stops.
// October has 31 days, so every row of the grid is a real day.
constexpr int kYear = 2019;
constexpr int kMonth = 10;

// Filled once by main before the benchmarks run and only read by them, so that no measure includes
// a database read.
Record g_card;
QSet<QDate> g_holidays;
DayArray g_wt;
DayArray g_wtk;
ShiftStatistics::ShiftValues g_values;
const QString kOrga = QStringLiteral("Clinica San Luca");
const QString kOrga01 = QStringLiteral("Poliambulatorio Adige");

void BM_WorksheetPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("foglio.pdf"));
    const QDateTime printed(QDate(2024, 3, 15), QTime(9, 30));
    for (auto _ : state) {
        // The layout is made anew in each iteration, so the time covers both composing the report
        // and painting it over the same file.
        const Report r = ReportLayouts::worksheet(g_card, 1, kOrga, g_holidays, printed);
        auto pages = ReportPainter::writePdf(r, file);
        if (!pages)
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_WorksheetPdf)->Unit(benchmark::kMillisecond);

void BM_BarePdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nudo.pdf"));
    // The texts are gathered before the loop, which leaves only the drawing and writing to be
    // timed.
    BarePage::Rows rows(31);
    for (int d = 1; d <= 31; ++d) {
        rows[size_t(d - 1)][0] = QString::number(d);
        int i = 1;
        // Cell 0 holds the day, and these six columns fill cells 1 to 6 in this order: column 6
        // goes to cell 4, column 7 to cell 5 and column 4 to cell 6. Column 5 is left out.
        for (int column : { 1, 2, 3, 6, 7, 4 })
            rows[size_t(d - 1)][size_t(i++)] = g_wt.text(d, column).trimmed();
    }
    for (auto _ : state) {
        if (!BarePage::write(file, kOrga, rows))
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_BarePdf)->Unit(benchmark::kMillisecond);

void BM_Statistics(benchmark::State& state)
{
    for (auto _ : state) {
        // Counting and sorting are timed together, as the bare count below also sorts its names.
        auto rows = ShiftStatistics::sorted(ShiftStatistics::count(g_wt, g_wtk, kOrga, kOrga01, g_values));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMicrosecond);

// The floor: the same slots counted by kind and day type in a hash, the names then sorted.
void BM_BareCount(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, std::array<int, 10>> counts;
        for (const DayArray* days : { &g_wt, &g_wtk }) {
            const QString& org = days == &g_wt ? kOrga : kOrga01;
            for (int d = 1; d <= 31; ++d) {
                int kind = 0;
                for (int column : { 1, 2, 3, 6, 7 }) {
                    const QString name = days->text(d, column).trimmed();
                    // A name not met before starts with ten zeros. Places 0 to 4 are the kinds on
                    // ordinary days, 5 to 9 the same kinds on holidays; lower case makes spellings
                    // that differ only in case one key.
                    if (!name.isEmpty())
                        ++counts[org + QLatin1Char('|') + name.toLower()][size_t(kind + (days->holiday(d) ? 5 : 0))];
                    // Advanced for empty slots too, so that the kind stays tied to the column:
                    // column 6 is kind 3, counted at place 3, or at 8 on a holiday.
                    ++kind;
                }
            }
        }
        QStringList keys = counts.keys();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_BareCount)->Unit(benchmark::kMicrosecond);

// For information: the whole opening of the synopsis form, with its TLSTATUS file on disk.
void BM_StatusTableOpening(benchmark::State& state)
{
    // One folder serves all the iterations, so making and removing it is not timed.
    QTemporaryDir home;
    for (auto _ : state) {
        auto table = StatusTable::create(ProgramFolder::cacheFolder(home.path()));
        // The count is part of this time as well, here without the sort.
        auto rows = ShiftStatistics::count(g_wt, g_wtk, kOrga, kOrga01, g_values);
        benchmark::DoNotOptimize(table.value()->fill(rows).ok());
        benchmark::DoNotOptimize(table.value()->tlSinossi());
    }
}
BENCHMARK(BM_StatusTableOpening)->Unit(benchmark::kMillisecond);

} // namespace

QString g_home;

// The shifts of 200 workers published: per worker a calendar of three months and a page of two, the
// index; the first round also gives the workers their names.
void BM_PublishShifts(benchmark::State& state)
{
    Session session(g_home);
    if (!session.openStation() || !session.openInfoBase()) {
        state.SkipWithError("session not opened");
        return;
    }
    QTemporaryDir dir;
    auto options = session.infoBase()->selectAll(QStringLiteral("gmemory"));
    if (!options || options.value().isEmpty()) {
        state.SkipWithError("no options");
        return;
    }
    Record gmemory = options.value().first();
    gmemory.setValue(QStringLiteral("pubdir"), dir.path());
    const QDateTime now(QDate(kYear, kMonth, 10), QTime(9, 0));
    for (auto _ : state) {
        auto done = Publication::publish(*session.infoBase(), gmemory, now);
        if (!done)
            state.SkipWithError(qPrintable(done.message()));
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_PublishShifts)->Unit(benchmark::kMillisecond);

// What a confirm pays for the publication when no folder is named: the read of the options.
void BM_PublishShiftsOff(benchmark::State& state)
{
    Session session(g_home);
    if (!session.openStation() || !session.openInfoBase()) {
        state.SkipWithError("session not opened");
        return;
    }
    const QDateTime now(QDate(kYear, kMonth, 10), QTime(9, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Publication::publishAfterChange(*session.infoBase(), now));
}
BENCHMARK(BM_PublishShiftsOff)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // PDF text needs a GUI application; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString home = BenchData::home(BenchData::kHomeVariable);
    if (home.isEmpty())
        return 1;
    g_home = home;
    {
        Session session(home);
        if (!session.openStation() || !session.openInfoBase() || !session.openAllTables()) {
            std::fprintf(stderr, "session not opened\n");
            return 1;
        }
        Cursor* monthcrd = session.table(QStringLiteral("monthcrd"));
        if (!monthcrd->seek(CardStore::cardKey(kYear, kMonth), Cursor::Match::Exact)) {
            std::fprintf(stderr, "no card %d/%d\n", kMonth, kYear);
            return 1;
        }
        g_card = monthcrd->record();
        g_holidays = HolidayArchive::monthHolidays(*session.infoBase(), kYear, kMonth).value();
        g_values = ShiftStatistics::ShiftValues::fromOptions(session.table(QStringLiteral("gmemory"))->record());
    }
    CardStore::GetData(g_card, g_wt, g_wtk);
    DayLabels dd;
    MonthGrid::ShowMonth(kYear, kMonth, g_holidays, g_wt, g_wtk, dd);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
