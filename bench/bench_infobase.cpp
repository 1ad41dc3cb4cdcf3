// Storing one card, on SQLite and on PostgreSQL: through the cursor layer (buffered row, checked
// commit), through the roster's confirm (table lock, duplicate count, stamps, checked commit, one
// history row), and the floor of each written by hand: a raw single-row UPDATE of the same fields
// in its own write transaction, and a raw confirm doing the confirm's own duties with statements
// prepared once, as a careful program without a layer would keep them.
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
#include <iterator>
#include <memory>

namespace {

// Each measure writes its own card, so that no one's write changes another's row version.
constexpr int kYear = 2010;
constexpr int kCommitMonth = 6;
constexpr int kConfirmMonth = 7;
constexpr int kRawMonth = 8;
constexpr int kRawConfirmMonth = 9;

struct Backend
{
    std::unique_ptr<Session> session;
    std::unique_ptr<Cursor> cards; // a cursor of its own, beside the session's
    std::unique_ptr<Workcard> card;
    DayArray wt;
    DayArray wtk;
    int edits = 0;
    QVariantList rawBinds;
    QVariant rawId;
    std::unique_ptr<QSqlQuery> rawUpdate; // prepared once
    // The raw confirm's statements and card.
    QVariant confirmId;
    qint64 confirmVersion = 0;
    std::unique_ptr<QSqlQuery> confirmCount, confirmUpdate, confirmHistory;
    int rawEdits = 0;
};

std::unique_ptr<QSqlQuery> preparedQuery(Database& db, const QString& statement)
{
    auto q = std::make_unique<QSqlQuery>(db.sql());
    if (!q->prepare(statement)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(q->lastError().text()));
        return nullptr;
    }
    return q;
}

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
    const QString update = QStringLiteral("UPDATE monthcrd SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", ")));
    b->rawUpdate = preparedQuery(db, update);

    // The raw confirm: its own card, the row-version test of the commit, the month's duplicate count
    // and one history row, all under the table's lock.
    auto cid = db.scalar(QStringLiteral("SELECT id FROM monthcrd WHERE anno = ? AND mese = ? AND deleted = 0"),
        { kYear, kRawConfirmMonth });
    auto version = db.scalar(
        QStringLiteral("SELECT rowversion FROM monthcrd WHERE anno = ? AND mese = ?"), { kYear, kRawConfirmMonth });
    if (!cid || !version)
        return nullptr;
    b->confirmId = cid.value();
    b->confirmVersion = version.value().toLongLong();
    b->confirmUpdate = preparedQuery(db, update + QStringLiteral(" AND rowversion = ? AND deleted = 0"));
    b->confirmCount = preparedQuery(
        db, QStringLiteral("SELECT COUNT(*) FROM monthcrd WHERE deleted = 0 AND anno = ? AND mese = ? AND id <> ?"));
    b->confirmHistory = preparedQuery(db,
        QStringLiteral("INSERT INTO card_history (anno, mese, evento, orga, giorno, colonna, prima, dopo, utente, "
                       "stazione, quando) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!b->rawUpdate || !b->confirmUpdate || !b->confirmCount || !b->confirmHistory)
        return nullptr;
    return b;
}

// One store of each kind.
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

bool beginWrite(Backend* b, bool lockCards)
{
    QSqlQuery q(b->session->infoBase()->sql());
    if (!b->session->infoBase()->isPostgres())
        return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    return q.exec(QStringLiteral("BEGIN"))
        && (!lockCards || q.exec(QStringLiteral("LOCK TABLE monthcrd IN EXCLUSIVE MODE")));
}

bool endWrite(Backend* b, bool ok)
{
    QSqlQuery q(b->session->infoBase()->sql());
    return q.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && ok;
}

bool rawUpdateOnce(Backend* b)
{
    if (!beginWrite(b, false))
        return false;
    QSqlQuery& q = *b->rawUpdate;
    int i = 0;
    for (const QVariant& v : std::as_const(b->rawBinds))
        q.bindValue(i++, v);
    q.bindValue(i++, BenchData::kUser);
    q.bindValue(i++, Clock::now().toString(Qt::ISODate));
    q.bindValue(i, b->rawId);
    const bool ok = q.exec() && q.numRowsAffected() == 1;
    q.finish();
    return endWrite(b, ok);
}

bool rawConfirmOnce(Backend* b)
{
    if (!beginWrite(b, true))
        return false;
    QSqlQuery& count = *b->confirmCount;
    count.bindValue(0, kYear);
    count.bindValue(1, kRawConfirmMonth);
    count.bindValue(2, b->confirmId);
    bool ok = count.exec() && count.next() && count.value(0).toLongLong() == 0;
    count.finish();
    const QString before = QString::number(b->rawEdits);
    const QString after = QString::number(++b->rawEdits);
    const QString stamp = Clock::now().toString(Qt::ISODate);
    if (ok) {
        QSqlQuery& h = *b->confirmHistory;
        const QVariantList values { kYear,
            kRawConfirmMonth,
            QStringLiteral("Modifica"),
            QStringLiteral("A"),
            1,
            4,
            before,
            after,
            BenchData::kUser,
            QStringLiteral("banco"),
            stamp };
        for (int i = 0; i < values.size(); ++i)
            h.bindValue(i, values.at(i));
        ok = h.exec();
        h.finish();
    }
    if (ok) {
        QSqlQuery& q = *b->confirmUpdate;
        int i = 0;
        for (const QVariant& v : std::as_const(b->rawBinds))
            q.bindValue(i++, v);
        q.bindValue(i++, BenchData::kUser);
        q.bindValue(i++, stamp);
        q.bindValue(i++, b->confirmId);
        q.bindValue(i, b->confirmVersion);
        ok = q.exec() && q.numRowsAffected() == 1;
        q.finish();
    }
    if (!endWrite(b, ok))
        return false;
    ++b->confirmVersion;
    return true;
}

using Store = bool (*)(Backend*);
const Store kStores[] = { layerCommitOnce, confirmOnce, rawUpdateOnce, rawConfirmOnce };
constexpr int kStoreCount = int(std::size(kStores));

// A commit's time is mostly the disk's flush, which the machine's other work makes vary from one
// moment to the next. Each iteration therefore runs every store in turn and times only its own, so
// that the medians are taken under the same conditions.
void measureStore(benchmark::State& state, Backend* b, int which)
{
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kStoreCount; ++k) {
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
        for (const char* measure : { "BM_LayerCommit", "BM_Confirm", "BM_RawUpdate", "BM_RawConfirm" })
            benchmark::RegisterBenchmark((measure + suffix).c_str(), measureStore, p, which++)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
