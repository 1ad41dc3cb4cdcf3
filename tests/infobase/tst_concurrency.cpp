#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Several stations, each its own process, commit to the same row at once: every commit that reports
// success must be in the table, and none that failed.
class TestConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void noLostUpdate_data();
    void noLostUpdate();
    void lockedTableTimesOut();
};

void TestConcurrency::noLostUpdate_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestConcurrency::noLostUpdate()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        Record card(&Schema::monthcrd());
        card.setValue(QStringLiteral("anno"), 2024);
        card.setValue(QStringLiteral("mese"), 1);
        QVERIFY(db->insert(card).ok());
    }
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helper_committer"));
    const int stations = 5;
    const int attempts = 40;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < stations; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(helper, { ib->ibpath(), QString::number(attempts) });
        procs.push_back(std::move(p));
    }
    int committed = 0;
    int refused = 0;
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        const QStringList parts = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 2);
        committed += parts.at(0).toInt();
        refused += parts.at(1).trimmed().toInt();
    }
    QCOMPARE(committed + refused, stations * attempts);
    QVERIFY(committed > 0);
    auto db = ib->connect();
    QCOMPARE(db->scalar(QStringLiteral("SELECT howmany FROM monthcrd")).value().toInt(), committed);
}

// A station holding the registry's lock makes another station's code-assigning commit give up after
// the lock timeout with the busy message, leaving nothing begun: its next try goes through.
void TestConcurrency::lockedTableTimesOut()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("postgres"));
    auto holder = ib->connect(QStringLiteral("holder"));
    auto station = ib->connect(QStringLiteral("station"));
    QVERIFY(holder && station);
    QVERIFY(holder->beginWrite({ QStringLiteral("employee") }).ok());
    Cursor e(*station, QStringLiteral("employee"));
    QVERIFY(e.open(QStringLiteral("v1")).ok());
    e.append();
    e.setValue(QStringLiteral("tcognome"), QStringLiteral("ROSSI"));
    const Result<void> refused = e.commit(QStringLiteral("codice"));
    QVERIFY(!refused);
    QCOMPARE(refused.message(), QStringLiteral("Base di informazioni momentaneamente occupata."));
    QVERIFY(!station->inWrite());
    holder->rollbackWrite();
    QVERIFY2(e.commit(QStringLiteral("codice")).ok(), "the second try is refused");
    QCOMPARE(station->scalar(QStringLiteral("SELECT COUNT(*) FROM employee WHERE codice = 1")).value().toInt(), 1);
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
