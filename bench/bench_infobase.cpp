// Storing one card, on SQLite and on PostgreSQL: through the cursor layer (buffered row, checked
// commit), through the roster's confirm (duplicate count, stamps, checked commit, re-read), and, as
// the floor for both, a raw single-row UPDATE of the same fields in its own write transaction.
#include "BenchData.h"

#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "shell/Clock.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Each measure writes its own card, so that no one's write changes another's row version.
constexpr int kYear = 2010;
constexpr int kCommitMonth = 6;
constexpr int kConfirmMonth = 7;
constexpr int kRawMonth = 8;

struct Backend
{
    std::unique_ptr<Session> session;
    std::unique_ptr<Cursor> cards; // a cursor of its own, beside the session's
    std::unique_ptr<Workcard> card;
    DayArray wt;
    DayArray wtk;
};

std::unique_ptr<Backend> openBackend(const QString& home)
{
    auto b = std::make_unique<Backend>();
    b->session = std::make_unique<Session>(home);
    Session& s = *b->session;
    if (!s.openStation() || !s.openInfoBase() || !s.openAllTables())
        return nullptr;
    s.gs_username = BenchData::kUser;
    b->cards = std::make_unique<Cursor>(*s.infoBase(), QStringLiteral("monthcrd"));
    if (!b->cards->open(QStringLiteral("v1")) || !b->cards->seek(CardStore::cardKey(kYear, kCommitMonth)))
        return nullptr;
    CardStore::GetData(b->cards->record(), b->wt, b->wtk);
    b->card = std::make_unique<Workcard>(s);
    if (!b->card->load() || !b->card->goToCard(kYear, kConfirmMonth))
        return nullptr;
    b->card->GetData();
    return b;
}

void layerCommit(benchmark::State& state, Backend* b)
{
    Cursor& c = *b->cards;
    qint64 n = c.record().integer(QStringLiteral("howmany"));
    for (auto _ : state) {
        CardStore::RecordData(c, b->wt, b->wtk);
        c.setValue(QStringLiteral("modifyby"), BenchData::kUser);
        c.setValue(QStringLiteral("modify"), Clock::now());
        c.setValue(QStringLiteral("howmany"), ++n);
        if (!c.commit())
            state.SkipWithError("commit failed");
    }
}

void confirm(benchmark::State& state, Backend* b)
{
    Workcard& card = *b->card;
    int i = 0;
    for (auto _ : state) {
        (void)card.beginModify();
        card.setCell('A', 1, 4, QString::number(++i));
        if (!card.confirm(Clock::now()))
            state.SkipWithError("confirm failed");
    }
}

void rawUpdate(benchmark::State& state, Backend* b)
{
    Database& db = *b->session->infoBase();
    const QVariant id = db.scalar(QStringLiteral("SELECT id FROM monthcrd WHERE anno = ? AND mese = ? AND deleted = 0"),
                              { kYear, kRawMonth })
                            .value();
    QStringList sets;
    QVariantList binds;
    for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
        for (int d = 1; d <= 31; ++d) {
            sets << Schema::dayField(page, d) + QStringLiteral(" = ?");
            binds << CardStore::encodeDay(page == QLatin1Char('g') ? b->wt : b->wtk, d);
        }
    }
    sets << QStringLiteral("modifyby = ?") << QStringLiteral("modify = ?") << QStringLiteral("howmany = howmany + 1")
         << QStringLiteral("rowversion = rowversion + 1");
    const QString statement = QStringLiteral("UPDATE monthcrd SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
    const QString begin = db.isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    for (auto _ : state) {
        QSqlQuery q(db.sql());
        q.exec(begin);
        q.prepare(statement);
        for (const QVariant& v : std::as_const(binds))
            q.addBindValue(v);
        q.addBindValue(BenchData::kUser);
        q.addBindValue(Clock::now().toString(Qt::ISODate));
        q.addBindValue(id);
        if (!q.exec() || q.numRowsAffected() != 1)
            state.SkipWithError("update failed");
        q.exec(QStringLiteral("COMMIT"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<Backend>> open;
    for (const auto& [name, variable] : { std::pair { "sqlite", BenchData::kHomeVariable },
             std::pair { "postgresql", BenchData::kPgHomeVariable } }) {
        const QString home = BenchData::home(variable);
        if (home.isEmpty()) {
            std::fprintf(stderr, "no %s base: its measures are left out\n", name);
            continue;
        }
        auto b = openBackend(home);
        if (!b) {
            std::fprintf(stderr, "%s base not opened\n", name);
            return 1;
        }
        Backend* p = b.get();
        open.push_back(std::move(b));
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("BM_LayerCommit" + suffix).c_str(), layerCommit, p)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_Confirm" + suffix).c_str(), confirm, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RawUpdate" + suffix).c_str(), rawUpdate, p)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
