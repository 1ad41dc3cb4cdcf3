// The roster's hot paths on a base of 30 years of cards and 200 workers (SQLite, as a station has it).
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "roster/Assignment.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Clock.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/Vocabulary.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWorkers = 200;
constexpr int kFirstYear = 1995;
constexpr int kYears = 30;

Session* g_session = nullptr;
MainWindow* g_window = nullptr;
WorkcardForm* g_form = nullptr;

bool buildBase(const QString& home)
{
    InitOptions o;
    o.adminPassword = QStringLiteral("BENCH");
    if (!Setup::initInfoBase(home, o))
        return false;
    auto db = Database::openInfoBase(Location::fromIbpath(QString(), home).value());
    if (!db)
        return false;
    Database& d = *db.value();
    QRandomGenerator rng(20190907);
    const QStringList& service = Support().service;
    QVector<Assignment::StaffMember> staff;
    if (!d.beginWrite())
        return false;
    for (int c = 1; c <= kWorkers; ++c) {
        Record w(&Schema::employee());
        w.setValue(QStringLiteral("codice"), c);
        w.setValue(QStringLiteral("tcognome"), QStringLiteral("COGNOME%1").arg(c));
        w.setValue(QStringLiteral("tnome"), QStringLiteral("NOME"));
        for (int day = 1; day <= 7; ++day) {
            // Most workers have a few fixed shifts a week.
            w.setValue(QStringLiteral("wd0%1").arg(day), service.at(rng.bounded(3) == 0 ? rng.bounded(10) : 0));
            w.setValue(QStringLiteral("wd10%1").arg(day), service.at(rng.bounded(3) == 0 ? rng.bounded(10) : 0));
        }
        staff.push_back(Assignment::staffMember(w));
        if (!d.insertRow(w))
            return false;
    }
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
        for (int m = 1; m <= 12; ++m) {
            DayArray wt, wtk;
            Assignment::generate(staff, y, m, wt, wtk);
            Record card(&Schema::monthcrd());
            card.setValue(QStringLiteral("anno"), y);
            card.setValue(QStringLiteral("mese"), m);
            for (int day = 1; day <= 31; ++day) {
                card.setValue(Schema::dayField(QLatin1Char('g'), day), CardStore::encodeDay(wt, day));
                card.setValue(Schema::dayField(QLatin1Char('k'), day), CardStore::encodeDay(wtk, day));
            }
            card.setValue(QStringLiteral("howmany"), 1);
            if (!d.insertRow(card))
                return false;
        }
    }
    return bool(d.commitWrite());
}

// Moving to another card: MoveToCard, GetData, ShowMonth and the form's redraw of both grids.
void BM_MoveToCard(benchmark::State& state)
{
    Workcard& card = g_form->card();
    int entry = 0;
    for (auto _ : state) {
        entry = (entry + 37) % card.navTotal();
        card.chooseNavEntry(entry);
        card.showNavEntry();
        g_form->refresh();
    }
}
BENCHMARK(BM_MoveToCard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole-staff generation of a month from patterns already read.
void BM_GenerateMonth(benchmark::State& state)
{
    auto staff = Assignment::readStaff(*g_session->infoBase());
    DayArray wt, wtk;
    for (auto _ : state) {
        Assignment::generate(staff.value(), 2019, 10, wt, wtk);
        benchmark::DoNotOptimize(wt);
    }
}
BENCHMARK(BM_GenerateMonth)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same, reading the staff's patterns from the base first (what the commands do).
void BM_GenerateMonthWithRead(benchmark::State& state)
{
    DayArray wt, wtk;
    for (auto _ : state) {
        auto staff = Assignment::readStaff(*g_session->infoBase());
        Assignment::generate(staff.value(), 2019, 10, wt, wtk);
        benchmark::DoNotOptimize(wt);
    }
}
BENCHMARK(BM_GenerateMonthWithRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Confirming a modification: duplicate count, RecordData, stamps, checked commit, re-read.
void BM_Confirm(benchmark::State& state)
{
    Workcard& card = g_form->card();
    card.goToCard(2010, 6);
    card.GetData();
    int i = 0;
    for (auto _ : state) {
        (void)card.beginModify();
        card.setCell('A', 1, 4, QString::number(++i));
        if (!card.confirm(Clock::now()))
            state.SkipWithError("confirm failed");
    }
}
BENCHMARK(BM_Confirm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor for the confirm: one UPDATE of the same record's day texts and stamps in a write transaction.
void BM_RawUpdate(benchmark::State& state)
{
    Database& db = *g_session->infoBase();
    auto id = db.scalar(QStringLiteral("SELECT id FROM monthcrd WHERE anno = 2010 AND mese = 6 AND deleted = 0"));
    QStringList sets;
    QVariantList binds;
    DayArray wt;
    for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
        for (int d = 1; d <= 31; ++d) {
            sets << Schema::dayField(page, d) + QStringLiteral(" = ?");
            binds << CardStore::encodeDay(wt, d);
        }
    }
    sets << QStringLiteral("modifyby = ?") << QStringLiteral("modify = ?") << QStringLiteral("howmany = howmany + 1")
         << QStringLiteral("rowversion = rowversion + 1");
    binds << QStringLiteral("BENCH") << Clock::now().toString(Qt::ISODate) << id.value();
    const QString sql = QStringLiteral("UPDATE monthcrd SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
    for (auto _ : state) {
        (void)db.beginWrite();
        if (!db.exec(sql, binds))
            state.SkipWithError("update failed");
        (void)db.commitWrite();
    }
    // The form's cursor re-reads the row at its next move.
    (void)g_session->table(QStringLiteral("monthcrd"))->requery();
}
BENCHMARK(BM_RawUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Opening the roster form: lists built, first card shown.
void BM_OpenForm(benchmark::State& state)
{
    for (auto _ : state) {
        auto* form = new WorkcardForm(*g_session, *g_window);
        benchmark::DoNotOptimize(form);
        delete form;
    }
}
BENCHMARK(BM_OpenForm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initBrivoResources();
    QTemporaryDir home;
    if (!buildBase(home.path())) {
        fprintf(stderr, "base not built\n");
        return 1;
    }
    Session session(home.path());
    if (!session.openStation() || !session.openInfoBase() || !session.openAllTables()) {
        fprintf(stderr, "session not opened\n");
        return 1;
    }
    session.gs_username = QStringLiteral("BENCH");
    MainWindow window(session);
    WorkcardForm form(session, window);
    g_session = &session;
    g_window = &window;
    g_form = &form;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
