// Storing one card, on SQLite and on PostgreSQL: through the cursor layer (buffered row, checked
// commit), through the roster's confirm (duplicate count, stamps, checked commit), and, as the
// floor for both, a raw single-row UPDATE of the same fields in its own write transaction.
#include "BenchData.h"

#include "common/Clock.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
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
    int edits = 0;
    QString rawStatement;
    QVariantList rawBinds;
    QVariant rawId;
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
    b->card = std::make_unique<Workcard>(s.cardParts());
    if (!b->card->load() || !b->card->goToCard(kYear, kConfirmMonth))
        return nullptr;
    b->card->GetData();

    // The floor: one UPDATE of the same fields of a third card, in its own write transaction.
    Database& db = *s.infoBase();
    auto id = db.scalar(
        QStringLiteral("SELECT id FROM monthcrd WHERE anno = ? AND mese = ? AND deleted = 0"), { kYear, kRawMonth });
    if (!id)
        return nullptr;
    b->rawId = id.value();
    QStringList sets;
    for (QChar page : { QLatin1Char('g'), QLatin1Char('k') }) {
        for (int d = 1; d <= 31; ++d) {
            sets << Schema::dayField(page, d) + QStringLiteral(" = ?");
            b->rawBinds << CardStore::encodeDay(page == QLatin1Char('g') ? b->wt : b->wtk, d);
        }
    }
    sets << QStringLiteral("modifyby = ?") << QStringLiteral("modify = ?") << QStringLiteral("howmany = howmany + 1")
         << QStringLiteral("rowversion = rowversion + 1");
    b->rawStatement = QStringLiteral("UPDATE monthcrd SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
    return b;
}

// One store of each kind. The raw update's statement is prepared at every call, as a program
// without a layer would write it.
bool layerCommitOnce(Backend* b)
{
    Cursor& c = *b->cards;
    CardStore::RecordData(c, b->wt, b->wtk);
    c.setValue(QStringLiteral("modifyby"), BenchData::kUser);
    c.setValue(QStringLiteral("modify"), Clock::now());
    c.setValue(QStringLiteral("howmany"), c.record().integer(QStringLiteral("howmany")) + 1);
    return c.commit().ok();
}

bool confirmOnce(Backend* b)
{
    Workcard& card = *b->card;
    (void)card.beginModify();
    card.setCell('A', 1, 4, QString::number(++b->edits));
    return card.confirm(Clock::now()).ok();
}

bool rawUpdateOnce(Backend* b)
{
    QSqlQuery q(b->session->infoBase()->sql());
    q.exec(b->session->infoBase()->isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    q.prepare(b->rawStatement);
    for (const QVariant& v : std::as_const(b->rawBinds))
        q.addBindValue(v);
    q.addBindValue(BenchData::kUser);
    q.addBindValue(Clock::now().toString(Qt::ISODate));
    q.addBindValue(b->rawId);
    const bool ok = q.exec() && q.numRowsAffected() == 1;
    q.exec(QStringLiteral("COMMIT"));
    return ok;
}

using Store = bool (*)(Backend*);
const Store kStores[] = { layerCommitOnce, confirmOnce, rawUpdateOnce };

// A commit's time is mostly the disk's flush, which the machine's other work makes vary from one
// moment to the next. Each iteration therefore runs all three stores in turn and times only its
// own, so that the three medians are taken under the same conditions.
void measureStore(benchmark::State& state, Backend* b, int which)
{
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 3; ++k) {
            if (k != which && !kStores[k](b))
                state.SkipWithError("store failed");
        }
        state.ResumeTiming();
        if (!kStores[which](b))
            state.SkipWithError("store failed");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<Backend>> open;
    for (const auto& [name, variable] :
        { std::pair { "sqlite", BenchData::kHomeVariable }, std::pair { "postgresql", BenchData::kPgHomeVariable } }) {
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
        int which = 0;
        for (const char* measure : { "BM_LayerCommit", "BM_Confirm", "BM_RawUpdate" })
            benchmark::RegisterBenchmark((measure + suffix).c_str(), measureStore, p, which++)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
