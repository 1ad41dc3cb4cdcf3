// The command line's aligned text table: columns as wide as their widest cell, no blanks at the end.
#include "common/TextTable.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Align = TextTable::Align;

// The expected texts are compared whole, so a blank too many or a missing line end fails the row.
class TestTextTable : public QObject
{
    Q_OBJECT
private slots:
    void lays_data();
    void lays();
};

void TestTextTable::lays_data()
{
    // A column given as {} lines up on the left and has no least width.
    QTest::addColumn<QVector<TextTable::Column>>("columns");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QString>("text");

    // The first column is 6 wide because of "codice", so "7" gets five blanks before it. The ROSSI
    // row ends in an empty cell, and both the padding after ROSSI and the separator are dropped.
    QTest::newRow("each column as wide as its widest cell, numbers on the right")
        << QVector<TextTable::Column> { { Align::Right, 0 }, {}, {} } << QStringLiteral("  ")
        << QVector<QStringList> { { u"codice"_s, u"tcognome"_s, u"tnome"_s },
               { u"7"_s, u"ROSSI"_s, u""_s },
               { u"12"_s, u"BIANCHINI"_s, u"Luca"_s } }
        << QStringLiteral("codice  tcognome   tnome\n"
                          "     7  ROSSI\n"
                          "    12  BIANCHINI  Luca\n");
    // "VERDI" is filled up to 8 with three blanks, and the separator adds two more.
    QTest::newRow("least widths hold while the cells are shorter")
        << QVector<TextTable::Column> { { Align::Right, 4 }, { Align::Left, 8 }, {} } << QStringLiteral("  ")
        << QVector<QStringList> { { u"3"_s, u"VERDI"_s, u"nota"_s } } << QStringLiteral("   3  VERDI     nota\n");
    // "DELLA ROVERE Maria" has 18 characters against a least width of 5, so "Mattino" is followed
    // by 11 blanks and the separator.
    QTest::newRow("a cell past its least width widens the column for every row")
        << QVector<TextTable::Column> { { Align::Left, 6 }, { Align::Left, 5 }, {} } << QStringLiteral(" ")
        << QVector<QStringList> { { u"GG"_s, u"Mattino"_s, u"Nota"_s },
               { u"01 Lu"_s, u"DELLA ROVERE Maria"_s, u"x"_s } }
        << QStringLiteral("GG     Mattino            Nota\n"
                          "01 Lu  DELLA ROVERE Maria x\n");
    // Only blanks at the end are cut. The empty first cell still takes the 9 characters of
    // "Struttura" plus the separator, 11 blanks in all.
    QTest::newRow("an empty first cell keeps the row under its heading")
        << QVector<TextTable::Column> { {}, {}, { Align::Right, 0 } } << QStringLiteral("  ")
        << QVector<QStringList> { { u"Struttura"_s, u"turnista"_s, u"Tot"_s }, { u""_s, u"ROSSI"_s, u"7.25"_s } }
        << QStringLiteral("Struttura  turnista   Tot\n"
                          "           ROSSI     7.25\n");
}

void TestTextTable::lays()
{
    QFETCH(QVector<TextTable::Column>, columns);
    QFETCH(QString, separator);
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QString, text);
    TextTable table(columns, separator);
    for (const QStringList& row : rows)
        table.add(row);
    // The text is taken after the last row is added, since any row may hold the widest cell.
    QCOMPARE(table.text(), text);
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_text_table.moc"
