/*
 * Checks how a weekly pattern is read, named, cycled and stored. Stored shift texts are matched to
 * rows of the service vocabulary, fields get their names from two numbers, and a day is mapped to
 * its week in a cycle of several weeks. The last test saves rotations through a cursor and reads
 * them back through the connection, once per backend. It goes from three weeks down to one and
 * then to refused input, so its steps build on each other.
 */
#include "common/TestInfoBase.h"

#include "archives/WeeklyPattern.h"
#include "common/Vocabulary.h"
#include "infobase/Cursor.h"

#include <QTest>

class TestWeeklyPattern : public QObject
{
    Q_OBJECT
private slots:
    void serviceRowOfStoredText_data();
    void serviceRowOfStoredText();
    void everyVocabularyRowReadsAsItself();
    void fieldNames();
    void weekOfCycle_data();
    void weekOfCycle();
    void rotationIsStoredWhole_data();
    void rotationIsStoredWhole();
};

void TestWeeklyPattern::serviceRowOfStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("row");
    // Rows count from 1. Case and outer blanks are ignored, so the padded and the bare text both
    // give 2.
    QTest::newRow("a text padded to twenty as the form stores it") << QStringLiteral("Mattino Guardia     ") << 2;
    QTest::newRow("the same text without its padding") << QStringLiteral("Mattino Guardia") << 2;
    QTest::newRow("lower case with blanks around") << QStringLiteral("  mattino servizio ") << 3;
    QTest::newRow("upper case") << QStringLiteral("NOTTE GUARDIA") << 6;
    QTest::newRow("the twenty-character combined kind") << QStringLiteral("Mat.Guard.Pom.Guard.") << 8;
    QTest::newRow("a combined kind in other case") << QStringLiteral("mat.serv.pom.guard.") << 10;
    QTest::newRow("an empty text is no shift") << QString() << 1;
    QTest::newRow("twenty blanks are no shift") << QString(20, QLatin1Char(' ')) << 1;
    // A text that matches no row in full falls back to row 1 instead of reporting an error, just
    // as an empty one does.
    QTest::newRow("a text that names no row is no shift") << QStringLiteral("Mattino") << 1;
    QTest::newRow("a prefix of a row is not that row") << QStringLiteral("Pomeriggio") << 1;
    QTest::newRow("inner blanks must match in full") << QStringLiteral("Mattino  Guardia") << 1;
}

void TestWeeklyPattern::serviceRowOfStoredText()
{
    QFETCH(QString, stored);
    QFETCH(int, row);
    QCOMPARE(serviceRow(stored), row);
}

void TestWeeklyPattern::everyVocabularyRowReadsAsItself()
{
    const QStringList& rows = Support().service;
    // The list index starts at 0 and the row at 1, hence i + 1. This also ensures that no two
    // vocabulary texts read as the same row.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(serviceRow(rows.at(i)), i + 1);
}

void TestWeeklyPattern::fieldNames()
{
    // The day takes two digits after "wd" for 0 and after "wd1" for 1, so field(1, 7) is wd107.
    QCOMPARE(WeeklyPattern::field(0, 1), QStringLiteral("wd01"));
    QCOMPARE(WeeklyPattern::field(1, 7), QStringLiteral("wd107"));
    const QStringList& f = WeeklyPattern::fields();
    QCOMPARE(f.size(), 14);
    // The seven names of the first group come before those of the second: position is 7 * group +
    // day - 1, which gives 7 for group 1, day 1.
    QCOMPARE(f.at(6), QStringLiteral("wd07"));
    QCOMPARE(f.at(7), QStringLiteral("wd101"));
}

void TestWeeklyPattern::weekOfCycle_data()
{
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("week");
    // The cycle starts on Monday 6 January 2025.
    QTest::newRow("one week is always the first") << 1 << QDate(2025, 3, 12) << 0;
    QTest::newRow("the start Monday") << 3 << QDate(2025, 1, 6) << 0;
    QTest::newRow("the Sunday of the first week") << 3 << QDate(2025, 1, 12) << 0;
    QTest::newRow("the Monday after is the second week") << 3 << QDate(2025, 1, 13) << 1;
    // 22 January is 16 days after the start: two full weeks, and 2 % 3 = 2. On the 27th three
    // weeks have passed, and 3 % 3 = 0.
    QTest::newRow("the third week") << 3 << QDate(2025, 1, 22) << 2;
    QTest::newRow("the fourth week is the first again") << 3 << QDate(2025, 1, 27) << 0;
    // Days before the start need rounding down and a remainder that is not negative. This Sunday
    // is day -1: plain integer division gives week 0, while the right week is -1, which is 2 in a
    // cycle of three.
    QTest::newRow("the Sunday before the start is the last week") << 3 << QDate(2025, 1, 5) << 2;
    QTest::newRow("three weeks before the start is the first") << 3 << QDate(2024, 12, 16) << 0;
    // 364 days are 52 weeks, and 52 % 8 = 4.
    QTest::newRow("eight weeks, a year later") << 8 << QDate(2026, 1, 5) << 52 % 8;
}

void TestWeeklyPattern::weekOfCycle()
{
    QFETCH(int, weeks);
    QFETCH(QDate, day);
    QFETCH(int, week);
    QCOMPARE(WeeklyPattern::weekOfCycle(QDate(2025, 1, 6), weeks, day), week);
}

void TestWeeklyPattern::rotationIsStoredWhole_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

void TestWeeklyPattern::rotationIsStoredWhole()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto db = ib->connect();
    Cursor rotation(*db, QStringLiteral("rotation"));
    QVERIFY(rotation.open(QStringLiteral("v1")));
    WeeklyPattern::Rotation r;
    r.codice = 4;
    r.start = QDate(2025, 1, 6);
    // Only the weeks after the first are kept in a rotation, so two of them make a pattern of
    // three. Different positions are filled in each, to show that neither weeks nor entries are
    // swapped.
    WeeklyPattern::Week second {};
    second[0] = QStringLiteral("Notte Guardia");
    WeeklyPattern::Week third {};
    third[13] = QStringLiteral("Mattino Servizio");
    r.later = { second, third };
    QVERIFY(WeeklyPattern::saveRotation(rotation, r));
    // A second pattern, to show that saving number 4 again leaves the rows of number 5 alone.
    WeeklyPattern::Rotation other;
    other.codice = 5;
    other.start = QDate(2025, 3, 3);
    other.later = { third };
    QVERIFY(WeeklyPattern::saveRotation(rotation, other));

    auto read = WeeklyPattern::readRotation(*db, 4);
    QVERIFY(read);
    QCOMPARE(read->weeks(), 3);
    QCOMPARE(read->start, QDate(2025, 1, 6));
    QCOMPARE(read->later.at(0)[0], QStringLiteral("Notte Guardia"));
    QCOMPARE(read->later.at(1)[13], QStringLiteral("Mattino Servizio"));

    // Saved again shorter, the old weeks go; a one-week pattern leaves no row of its own.
    r.later = { third };
    // Saving replaces all that was stored for the number; had the new week merely been added or
    // overwritten in place, three weeks could remain.
    QVERIFY(WeeklyPattern::saveRotation(rotation, r));
    QCOMPARE(WeeklyPattern::readRotation(*db, 4)->weeks(), 2);
    r.later.clear();
    QVERIFY(WeeklyPattern::saveRotation(rotation, r));
    // With no row stored, reading gives a pattern of one week and not an error.
    QCOMPARE(WeeklyPattern::readRotation(*db, 4)->weeks(), 1);
    QCOMPARE(WeeklyPattern::readRotations(*db)->keys(), QList<qint64> { 5 });
    QCOMPARE(db->count(QStringLiteral("rotation")).value(), 1);

    // Refused, with nothing left behind: a start that is not a Monday, more than eight weeks.
    r.later = { second };
    r.start = QDate(2025, 1, 7);
    QCOMPARE(WeeklyPattern::saveRotation(rotation, r).kind(), ErrorKind::Invalid);
    r.start = QDate(2025, 1, 6);
    // Eight later weeks and the first make nine, one above the limit. The start is a Monday again,
    // so the length alone is refused.
    r.later = QVector<WeeklyPattern::Week>(8);
    QCOMPARE(WeeklyPattern::saveRotation(rotation, r).kind(), ErrorKind::Invalid);
    // A refusal must leave no pending change in the cursor, which a later save could otherwise
    // write.
    QVERIFY(!rotation.isModified());
    QCOMPARE(WeeklyPattern::readRotation(*db, 4)->weeks(), 1);
}

QTEST_GUILESS_MAIN(TestWeeklyPattern)
#include "tst_weekly_pattern.moc"
