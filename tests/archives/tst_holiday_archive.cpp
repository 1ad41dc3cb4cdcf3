#include "common/TestInfoBase.h"

#include "archives/HolidayArchive.h"
#include "infobase/Cursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestHolidayArchive : public QObject
{
    Q_OBJECT
private slots:
    void parseDate_data();
    void parseDate();
    void deleteQuestion();
    void addAndRemove_data();
    void addAndRemove();
    void secondStationCannotStoreTheSameDate_data() { addAndRemove_data(); }
    void secondStationCannotStoreTheSameDate();
    void monthHolidaysReadsOneMonth_data() { addAndRemove_data(); }
    void monthHolidaysReadsOneMonth();
};

void TestHolidayArchive::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day first, as the forms show dates") << QStringLiteral("08-12-2024") << QDate(2024, 12, 8);
    QTest::newRow("year first") << QStringLiteral("2024-12-08") << QDate(2024, 12, 8);
    QTest::newRow("day first with slashes and one-digit parts") << QStringLiteral("8/9/2025") << QDate(2025, 9, 8);
    QTest::newRow("blanks around are ignored") << QStringLiteral(" 01-11-2024 ") << QDate(2024, 11, 1);
    QTest::newRow("a day the month does not have") << QStringLiteral("30-02-2024") << QDate();
    QTest::newRow("a two-digit year") << QStringLiteral("08-12-24") << QDate();
    QTest::newRow("words") << QStringLiteral("domani") << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestHolidayArchive::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(HolidayArchive::parseDate(text), date);
}

void TestHolidayArchive::deleteQuestion()
{
    QCOMPARE(HolidayArchive::deleteQuestion(QDate(2024, 6, 2), QStringLiteral("  FESTA DELLA REPUBBLICA  ")),
        QStringLiteral("Conferma l'eliminazione di \n02-06-2024 - FESTA DELLA REPUBBLICA ?"));
    QCOMPARE(HolidayArchive::dateText(QDate(2025, 1, 6)), QStringLiteral("06-01-2025"));
}

void TestHolidayArchive::addAndRemove_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestHolidayArchive::addAndRemove()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));

    QVERIFY(HolidayArchive::add(lmh, QDate(2024, 8, 16), QStringLiteral("san rocco")));
    QVERIFY(HolidayArchive::add(lmh, QDate(2025, 8, 16), QString())); // the same day of another year
    auto dup = HolidayArchive::add(lmh, QDate(2024, 8, 16), QStringLiteral("DOPPIO"));
    QCOMPARE(dup.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(dup.message(), QStringLiteral("Codice già presente."));
    QVERIFY(!lmh.isModified());

    auto rows = db->selectAll(QStringLiteral("lmh"), QStringLiteral("hdate"));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).text(QStringLiteral("hdesc")), QStringLiteral("SAN ROCCO"));
    QCOMPARE(rows->at(1).text(QStringLiteral("hdesc")), QString());
    QCOMPARE(HolidayArchive::dateTaken(*db, QDate(2024, 8, 16), rows->at(0).id()).value(), false);
    QCOMPARE(HolidayArchive::dateTaken(*db, QDate(2024, 8, 16), rows->at(1).id()).value(), true);

    QVERIFY(HolidayArchive::remove(lmh, QDate(2024, 8, 16)));
    QCOMPARE(HolidayArchive::remove(lmh, QDate(2024, 8, 16)).kind(), ErrorKind::NotFound);
    QCOMPARE(db->count(QStringLiteral("lmh")).value(), qint64(1));
    // A deleted date may be entered again.
    QVERIFY(HolidayArchive::add(lmh, QDate(2024, 8, 16), QStringLiteral("DI NUOVO")));
}

void TestHolidayArchive::secondStationCannotStoreTheSameDate()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto a = ib->connect(QStringLiteral("a"));
    auto b = ib->connect(QStringLiteral("b"));
    Cursor ca(*a, QStringLiteral("lmh"));
    Cursor cb(*b, QStringLiteral("lmh"));
    QVERIFY(ca.open(QStringLiteral("hdate")).ok());
    QVERIFY(cb.open(QStringLiteral("hdate")).ok());
    const QDate date(2025, 5, 21);
    // A has typed the date and is about to save when B stores the same date.
    ca.append();
    ca.setValue(QStringLiteral("hdate"), date);
    QVERIFY(HolidayArchive::add(cb, date, QStringLiteral("san zeno")).ok());
    auto r = ca.commit({}, HolidayArchive::uniqueDate(*a, date));
    QCOMPARE(r.kind(), ErrorKind::DuplicateKey);
    QCOMPARE(r.message(), QStringLiteral("Codice già presente."));
    QCOMPARE(a->count(QStringLiteral("lmh")).value(), 1);
}

void TestHolidayArchive::monthHolidaysReadsOneMonth()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor lmh(*db, QStringLiteral("lmh"));
    QVERIFY(lmh.open(QStringLiteral("hdate")));
    for (const QDate& d : { QDate(2024, 7, 31),
             QDate(2024, 8, 1),
             QDate(2024, 8, 16),
             QDate(2024, 8, 20),
             QDate(2024, 8, 31),
             QDate(2024, 9, 1) })
        QVERIFY(HolidayArchive::add(lmh, d, QStringLiteral("FESTA")));
    QVERIFY(HolidayArchive::remove(lmh, QDate(2024, 8, 20)));
    auto august = HolidayArchive::monthHolidays(*db, 2024, 8);
    QVERIFY(august);
    QCOMPARE(august.value(), (QSet<QDate> { QDate(2024, 8, 1), QDate(2024, 8, 16), QDate(2024, 8, 31) }));
    QVERIFY(HolidayArchive::monthHolidays(*db, 2024, 2).value().isEmpty());
    // A read that fails says so: an empty month would hide the holidays without a word.
    QSqlQuery drop(db->sql()); // not prepared: PostgreSQL prepares no DDL
    QVERIFY2(drop.exec(QStringLiteral("DROP TABLE lmh")), qPrintable(drop.lastError().text()));
    auto failed = HolidayArchive::monthHolidays(*db, 2024, 8);
    QVERIFY(!failed);
    QCOMPARE(failed.kind(), ErrorKind::Database);
    QVERIFY(!failed.error().cause.isEmpty());
}

QTEST_GUILESS_MAIN(TestHolidayArchive)
#include "tst_holiday_archive.moc"
