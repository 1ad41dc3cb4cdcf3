// Commit of one buffered card row through the cursor layer, beside a raw single-row UPDATE in its own
// transaction on the same file: the ratio is what the layer costs.
#include "infobase/Cursor.h"
#include "infobase/Database.h"
#include "roster/CardStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    Fixture()
    {
        auto loc = Location::fromIbpath(dir.path(), dir.path()).value();
        db = std::move(Database::openInfoBase(loc, Database::Open::Create).value());
        Record card(&Schema::monthcrd());
        card.setValue(QStringLiteral("anno"), 2024);
        card.setValue(QStringLiteral("mese"), 3);
        DayArray wt;
        for (int d = 1; d <= 31; ++d)
            wt.setText(d, 1, QStringLiteral("ROSSI Mario"));
        for (int d = 1; d <= 31; ++d) {
            card.setValue(Schema::dayField(QLatin1Char('g'), d), CardStore::encodeDay(wt, d));
            card.setValue(Schema::dayField(QLatin1Char('k'), d), CardStore::encodeDay(wt, d));
        }
        (void)db->insert(card);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LayerCommitOneCard(benchmark::State& state)
{
    Database& db = *fixture().db;
    Cursor c(db, QStringLiteral("monthcrd"));
    (void)c.open(QStringLiteral("v1"));
    c.first();
    qint64 n = 0;
    DayArray wt;
    for (int d = 1; d <= 31; ++d)
        wt.setText(d, 2, QStringLiteral("BIANCHI Laura"));
    for (auto _ : state) {
        CardStore::RecordData(c, wt, wt);
        c.setValue(QStringLiteral("howmany"), ++n);
        if (!c.commit())
            state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_LayerCommitOneCard)->Unit(benchmark::kMillisecond);

void BM_RawUpdateOneCard(benchmark::State& state)
{
    Database& db = *fixture().db;
    QSqlDatabase sql = db.sql();
    const QString text = QString(254, QLatin1Char(' '));
    QStringList sets;
    for (QChar p : {QLatin1Char('g'), QLatin1Char('k')})
        for (int d = 1; d <= 31; ++d)
            sets << QStringLiteral("\"%1\" = ?").arg(Schema::dayField(p, d));
    const QString statement = QStringLiteral("UPDATE monthcrd SET %1, howmany = ?, rowversion = rowversion + 1 WHERE id = 1")
                                  .arg(sets.join(QStringLiteral(", ")));
    qint64 n = 0;
    for (auto _ : state) {
        QSqlQuery q(sql);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.prepare(statement);
        for (int i = 0; i < 62; ++i)
            q.addBindValue(text);
        q.addBindValue(++n);
        q.exec();
        q.exec(QStringLiteral("COMMIT"));
    }
}
BENCHMARK(BM_RawUpdateOneCard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
