/*
 * Compares the digest of a key, a day and a time with sums worked out beforehand, and the number
 * read from a text with its expected value. Several rows change one input of a sample key and
 * expect the same digest, which shows what is ignored: blanks around the key, the year and
 * characters after the tenth.
 */
#include "access/Sac.h"

#include <QTest>

// Expected digests worked out by hand from the ten intermediate numbers.
class TestSac : public QObject
{
    Q_OBJECT
private slots:
    void digest_data();
    void digest();
    void numericValue_data();
    void numericValue();
};

void TestSac::digest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");

    // R O S S I and five blanks; D 8, M 10, H 14, N 35, S 27:
    // 119 + 820 + 896 + 35 + 27 + 783 + 1105 + 196 + 873 + 825
    QTest::newRow("a short key in the afternoon") << "ROSSI" << QDate(2011, 10, 8) << "14:35:27"
                                                  << "5679";
    QTest::newRow("surrounding blanks do not count") << "  ROSSI   " << QDate(2011, 10, 8) << "14:35:27"
                                                     << "5679";
    QTest::newRow("the year does not count") << "ROSSI" << QDate(1999, 10, 8) << "14:35:27"
                                             << "5679";
    // At midnight j3, j4, j5 vanish: 119 + 820 + 783 + 244 + 188 + 215 + 852
    QTest::newRow("at midnight only the key and the date count") << "ROSSI" << QDate(2011, 10, 8) << "00:00:00"
                                                                 << "3221";
    // 119, 820 and 783 also occur in the afternoon sum, so they rest on key and date alone; the
    // last four addends change with the time.
    QTest::newRow("a time without digits counts as midnight") << "ROSSI" << QDate(2011, 10, 8) << "  :  :  "
                                                              << "3221";
    // Ten blanks on the first of January at midnight: 65 + 32 + 65 + 96 + 96 + 161 + 64
    QTest::newRow("an empty key is ten blanks and still has a digest") << "" << QDate(2011, 1, 1) << "00:00:00"
                                                                       << "579";
    // A..J are 65..74; D 25, M 12, H 8, N 5, S 9:
    // 162 + 780 + 1152 + 5 + 9 + 683 + 1345 + 211 + 1206 + 845
    QTest::newRow("a key of exactly ten characters") << "ABCDEFGHIJ" << QDate(2011, 12, 25) << "08:05:09"
                                                     << "6398";
    QTest::newRow("only the first ten characters count") << "ABCDEFGHIJKLMNOPQRST" << QDate(2011, 12, 25) << "08:05:09"
                                                         << "6398";
    // Cutting first would leave three blanks and ABCDEFG, a different key; trimming first leaves
    // ABCDEFGHIJ and the same digest as above.
    QTest::newRow("the cut comes after trimming") << "   ABCDEFGHIJXY" << QDate(2011, 12, 25) << "08:05:09"
                                                  << "6398";
}

void TestSac::digest()
{
    QFETCH(QString, key);
    QFETCH(QDate, date);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    // The digest is a text of decimal digits, so this compares characters; numericValue is what
    // turns such a text into a number.
    QCOMPARE(SAC_CRYPTOR(key, date, time), expected);
}

void TestSac::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // The explicit qint64 matters: the streamed type has to be the type of the column, and a plain
    // int would make QTest abort.
    QTest::newRow("plain digits") << "5679" << qint64(5679);
    QTest::newRow("surrounding blanks of a stored digest") << "  5679 " << qint64(5679);
    QTest::newRow("leading zeros") << "05679" << qint64(5679);
    QTest::newRow("digits stop at the first other character") << "14:" << qint64(14);
    QTest::newRow("no digits is zero") << "  " << qint64(0);
}

void TestSac::numericValue()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(Sac::numericValue(text), value);
}

QTEST_GUILESS_MAIN(TestSac)
#include "tst_sac.moc"
