#include "archives/WeeklyPattern.h"
#include "common/Vocabulary.h"

#include <QTest>

class TestWeeklyPattern : public QObject
{
    Q_OBJECT
private slots:
    void serviceRowOfStoredText_data();
    void serviceRowOfStoredText();
    void everyVocabularyRowReadsAsItself();
    void fieldNames();
};

void TestWeeklyPattern::serviceRowOfStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("row");
    QTest::newRow("a text padded to twenty as the form stores it") << QStringLiteral("Mattino Guardia     ") << 2;
    QTest::newRow("the same text without its padding") << QStringLiteral("Mattino Guardia") << 2;
    QTest::newRow("lower case with blanks around") << QStringLiteral("  mattino servizio ") << 3;
    QTest::newRow("upper case") << QStringLiteral("NOTTE GUARDIA") << 6;
    QTest::newRow("the twenty-character combined kind") << QStringLiteral("Mat.Guard.Pom.Guard.") << 8;
    QTest::newRow("a combined kind in other case") << QStringLiteral("mat.serv.pom.guard.") << 10;
    QTest::newRow("an empty text is no shift") << QString() << 1;
    QTest::newRow("twenty blanks are no shift") << QString(20, QLatin1Char(' ')) << 1;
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
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(serviceRow(rows.at(i)), i + 1);
}

void TestWeeklyPattern::fieldNames()
{
    QCOMPARE(WeeklyPattern::field(0, 1), QStringLiteral("wd01"));
    QCOMPARE(WeeklyPattern::field(1, 7), QStringLiteral("wd107"));
    const QStringList& f = WeeklyPattern::fields();
    QCOMPARE(f.size(), 14);
    QCOMPARE(f.at(6), QStringLiteral("wd07"));
    QCOMPARE(f.at(7), QStringLiteral("wd101"));
}

QTEST_GUILESS_MAIN(TestWeeklyPattern)
#include "tst_weekly_pattern.moc"
