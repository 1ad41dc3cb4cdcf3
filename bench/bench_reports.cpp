// Speed of the reports: the worksheet PDF of a full month and the statistics of a full card.
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "reports/ShiftStatistics.h"
#include "reports/StatusTable.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QStringList& names()
{
    static const QStringList n { QStringLiteral("ROSSI Mario"),
        QStringLiteral("BIANCHI Luca"),
        QStringLiteral("VERDI Anna"),
        QStringLiteral("DELLA VALLE Maria Antonietta"),
        QStringLiteral("SANTORO Giovanni"),
        QStringLiteral("NERI Ugo"),
        QStringLiteral("COLOMBO Francesca"),
        QStringLiteral("GALLO Stefano"),
        QStringLiteral("ricci paolo"),
        QStringLiteral("  Marino Chiara ") };
    return n;
}

void fullArrays(DayArray& wt, DayArray& wtk)
{
    int i = 0;
    for (int d = 1; d <= DayArray::Days; ++d) {
        for (int column : { 1, 2, 3, 6, 7 }) {
            wt.setText(d, column, names().at(i++ % names().size()).leftJustified(39));
            wtk.setText(d, column, names().at(i++ % names().size()).leftJustified(39));
        }
        wt.setText(d, 4, QStringLiteral("nota del giorno"));
    }
}

Record fullCard()
{
    Record card(&Schema::monthcrd());
    card.setValue(QStringLiteral("anno"), 2024);
    card.setValue(QStringLiteral("mese"), 3);
    DayArray wt;
    DayArray wtk;
    fullArrays(wt, wtk);
    for (int d = 1; d <= 31; ++d) {
        card.setValue(Schema::dayField(QLatin1Char('g'), d), CardStore::encodeDay(wt, d));
        card.setValue(Schema::dayField(QLatin1Char('k'), d), CardStore::encodeDay(wtk, d));
    }
    card.setValue(QStringLiteral("annota"), QStringLiteral("Turni di Pasqua da confermare entro il 20."));
    return card;
}

void BM_WorksheetPdf(benchmark::State& state)
{
    const Record card = fullCard();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("foglio.pdf"));
    const QDateTime printed(QDate(2024, 3, 15), QTime(9, 30));
    for (auto _ : state) {
        const Report r = ReportLayouts::worksheet(card, 1, QStringLiteral("Clinica San Luca"), {}, printed);
        auto pages = ReportPainter::writePdf(r, file);
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_WorksheetPdf)->Unit(benchmark::kMillisecond);

void BM_Statistics(benchmark::State& state)
{
    DayArray wt;
    DayArray wtk;
    fullArrays(wt, wtk);
    DayLabels dd;
    MonthGrid::ShowMonth(2024, 3, {}, wt, wtk, dd);
    ShiftStatistics::ShiftValues values;
    values.working = { 1000, 1100, 1200, 1300, 1450 };
    values.holiday = { 2000, 2100, 2200, 2300, 2425 };
    for (auto _ : state) {
        auto rows = ShiftStatistics::sorted(
            ShiftStatistics::count(wt, wtk, QStringLiteral("Clinica A"), QStringLiteral("Clinica B"), values));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMicrosecond);

// For information: the whole opening of the synopsis form, with its TLSTATUS file on disk.
void BM_StatusTableOpening(benchmark::State& state)
{
    DayArray wt;
    DayArray wtk;
    fullArrays(wt, wtk);
    QTemporaryDir home;
    for (auto _ : state) {
        auto table = StatusTable::create(home.path());
        auto rows = ShiftStatistics::count(wt, wtk, QStringLiteral("Clinica A"), QStringLiteral("Clinica B"), {});
        benchmark::DoNotOptimize(table.value()->fill(rows).ok());
        benchmark::DoNotOptimize(table.value()->tlSinossi());
    }
}
BENCHMARK(BM_StatusTableOpening)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // PDF text needs a GUI application; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
