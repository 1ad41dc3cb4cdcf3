/*
 * Puts a Workcard into editing, registers it in the session's openWork and checks what
 * EndWork::commitOpenWork makes of it. Callbacks given at registration count how often the card is
 * asked for pending input and how often it is told of the outcome. The result is judged by the
 * card's mode, the session's transaction level and the stored row, read back over a connection of
 * the test's own.
 */
#include "ShellFixture.h"
#include "common/TestInfoBase.h"

#include "infobase/Cursor.h"
#include "infobase/Schema.h"
#include "roster/CardStore.h"
#include "roster/Workcard.h"
#include "shell/EndWork.h"
#include "shell/Session.h"

#include <QTest>

class TestEndWork : public QObject
{
    Q_OBJECT
private slots:
    void openEditorsAreAsked_data();
    void openEditorsAreAsked();
    void aClosedFormsEditorIsNotAsked_data();
    void aClosedFormsEditorIsNotAsked();
};

namespace {
std::unique_ptr<Session> openSession(const TestInfoBase& ib)
{
    {
        auto db = ib.connect();
        if (!ShellFixture::fill(*db, 4, 2))
            return nullptr;
    }
    auto s = std::make_unique<Session>(ib.programFolder());
    if (!s->openStation())
        return nullptr;
    // The path is committed to the station's memory before computeInfoPath and openInfoBase, so
    // that the session opens this test's base.
    s->memory().setValue(QStringLiteral("ibpath"), ib.ibpath());
    if (!s->memory().commit())
        return nullptr;
    s->computeInfoPath();
    if (!s->openInfoBase() || !s->openAllTables())
        return nullptr;
    return s;
}

// The night guard of day 5 of organisation A as stored in the card of that month.
QString storedNightGuard(Database& db, int year, int month)
{
    auto rows = db.selectAll(QStringLiteral("monthcrd"));
    for (const Record& r : rows.value()) {
        // selectAll leaves the deleted rows out.
        if (r.integer(QStringLiteral("anno")) == year && r.integer(QStringLiteral("mese")) == month) {
            DayArray wt;
            CardStore::decodeDay(r.text(Schema::dayField(QLatin1Char('g'), 5)), wt, 5);
            // Cell (5, 3) is the one the test fills through setCell('A', 5, 3); trimming lets a
            // padded cell match the bare name.
            return wt.text(5, 3).trimmed();
        }
    }
    return QStringLiteral("(nessuna scheda)");
}
} // namespace

void TestEndWork::openEditorsAreAsked_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("stored");
    // January and February 2010 are already stored: February can be modified, May is free to add,
    // and January is refused as a duplicate key.
    for (const QString& b : TestInfoBase::backends()) {
        QTest::addRow("%s: a modified card is confirmed with what its widgets still held", qPrintable(b))
            << b << false << 2 << true;
        QTest::addRow("%s: a new card is stored", qPrintable(b)) << b << true << 5 << true;
        QTest::addRow("%s: a refused card stays open, then is dropped", qPrintable(b)) << b << true << 1 << false;
    }
}

void TestEndWork::openEditorsAreAsked()
{
    QFETCH(QString, backend);
    QFETCH(bool, adding);
    QFETCH(int, month);
    QFETCH(bool, stored);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib);
    QVERIFY(s);
    Workcard card(s->cardParts());
    QVERIFY(card.load().ok());
    QVERIFY(card.goToCard(2010, 2));
    int handedOver = 0, settled = 0;
    // The form's widgets hand over a value still being typed: it must reach the confirm.
    auto registration = s->openWork().add(card,
        { [&] {
             // Runs inside commitOpenWork, before the card is confirmed; a hand-over that came
             // later would leave the old guard in the base.
             ++handedOver;
             card.setCell('A', 5, 3, QStringLiteral("GRECO Davide"));
         },
            [&] { ++settled; } });
    QCOMPARE(s->openWork().size(), 1);
    QVERIFY(adding ? card.beginNew(QDate(2010, month, 1)).ok() : card.beginModify().ok());

    auto r = EndWork::commitOpenWork(*s);
    QCOMPARE(handedOver, 1);
    QCOMPARE(settled, 1);
    // A second connection sees committed rows, so the name found here has left the session's
    // transaction.
    auto other = ib->connect();
    if (stored) {
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(card.mode(), Workcard::Mode::Looking);
        QCOMPARE(s->transactionLevel(), 0);
        QCOMPARE(storedNightGuard(*other, 2010, month), QStringLiteral("GRECO Davide"));
        return;
    }
    // A refusal keeps the card in Adding and its transaction open at level 1, though settled has
    // already been called once; abandonOpenWork brings the level back to 0 and calls it a second
    // time.
    QCOMPARE(r.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(card.mode(), Workcard::Mode::Adding);
    QCOMPARE(s->transactionLevel(), 1);
    EndWork::abandonOpenWork(*s);
    QCOMPARE(card.mode(), Workcard::Mode::Looking);
    QCOMPARE(settled, 2);
    QCOMPARE(s->transactionLevel(), 0);
    QVERIFY(storedNightGuard(*other, 2010, 1) != QStringLiteral("GRECO Davide"));
}

void TestEndWork::aClosedFormsEditorIsNotAsked_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestEndWork::aClosedFormsEditorIsNotAsked()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib);
    QVERIFY(s);
    int asked = 0;
    {
        Workcard card(s->cardParts());
        QVERIFY(card.load().ok());
        // Declared after the card and so destroyed before it: the entry leaves openWork while the
        // card still exists.
        auto registration = s->openWork().add(card, { [&] { ++asked; }, {} });
        QVERIFY(card.beginNew(QDate(2012, 3, 1)).ok());
        QVERIFY(s->openWork().hasUnsavedWork());
        card.annul();
    }
    QCOMPARE(s->openWork().size(), 0);
    QVERIFY(!s->openWork().hasUnsavedWork());
    // With nothing registered the commit succeeds and calls nobody back.
    QVERIFY(EndWork::commitOpenWork(*s).ok());
    QCOMPARE(asked, 0);
    // A registration that outlives its session leaves quietly.
    auto card = std::make_unique<Workcard>(s->cardParts());
    auto registration = s->openWork().add(*card);
    s.reset();
    registration.release();
}

QTEST_GUILESS_MAIN(TestEndWork)
#include "tst_endwork.moc"
