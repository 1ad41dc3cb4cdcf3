/*
 * Checks the fixed-width text in which a day of the card is stored, and the layout of a month's
 * days. encodeDay() writes the six text columns of a DayArray into one string of 254 characters,
 * decodeDay() reads them back, and validDayText() judges whether a string has that shape.
 * MonthGrid::ShowMonth() works on the same arrays but sets their holiday flags, together with the
 * day labels. Most cases are rows of a _data slot, and neither an infobase nor a window is needed.
 */
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"

#include <QTest>

class TestCardStore : public QObject
{
    Q_OBJECT
private slots:
    void dayText_data();
    void dayText();
    void separatorsAreBlankWhateverTheFieldHeld();
    void aCharacterAcrossTwoSlotsIsNeverHalved();
    void validDayText_data();
    void validDayText();
    void loadingKeepsTrailingBlanksAndHolidayFlags();
    void showMonth_data();
    void showMonth();
    void flagsOfRow31AreResetByAShorterMonth();
};

void TestCardStore::dayText_data()
{
    // `start` counts from 1, and each slot is 39 characters wide. The slots begin at 1, 40, 80,
    // 120, 160 and 200: the first two touch, and from the second on a blank separates each from
    // the next. Column 5 has no slot.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("stored");

    const QString long45 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopq");
    QTest::newRow("a 45-character name in the morning guard is cut to its first 39")
        << 1 << long45 << 1 << long45.left(39);
    QTest::newRow("the afternoon guard abuts the morning guard at 40")
        << 2 << QStringLiteral("ROSSI Mario") << 40 << QStringLiteral("ROSSI Mario");
    QTest::newRow("the night guard starts at 80")
        << 3 << QStringLiteral("VERDI Giuseppe") << 80 << QStringLiteral("VERDI Giuseppe");
    QTest::newRow("a note typed with two leading blanks starts at the first position of its slot")
        << 4 << QStringLiteral("  ferie") << 120 << QStringLiteral("ferie");
    QTest::newRow("the morning service starts at 160")
        << 6 << QStringLiteral("BRUNO Elena") << 160 << QStringLiteral("BRUNO Elena");
    QTest::newRow("the afternoon service starts at 200 and ends at 238")
        << 7 << QString(39, QLatin1Char('Z')) << 200 << QString(39, QLatin1Char('Z'));
    // U+1F600 takes two UTF-16 units: half of it would reach the base as a replacement character.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("a character of two units at the 39th place does not fit and is left out")
        << 4 << QString(38, QLatin1Char('n')) + smile << 120 << QString(38, QLatin1Char('n'));
    // Lengths are in UTF-16 units: 38 letters and the two-unit character make 40, one too many, so
    // the whole character goes; 37 and two make exactly 39.
    QTest::newRow("one that ends at the 39th place fits")
        << 4 << QString(37, QLatin1Char('n')) + smile << 120 << QString(37, QLatin1Char('n')) + smile;
}

void TestCardStore::dayText()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(QString, stored);

    DayArray days;
    days.setText(7, column, typed);
    const QString text = CardStore::encodeDay(days, 7);
    QCOMPARE(text.size(), 254);
    QCOMPARE(CardStore::slotStart(column), start);
    // A stored text is always padded to the full slot, so reading it back gives the name followed
    // by blanks, not the name as typed.
    const QString expected = stored.leftJustified(39, QLatin1Char(' '));
    // The position counts from 1 and mid() from 0: for column 2, start 40 means indexes 39 to 77.
    QCOMPARE(text.mid(start - 1, 39), expected);
    // Everything outside the slot is blank.
    QString rest = text;
    rest.replace(start - 1, 39, QString(39, QLatin1Char(' ')));
    QCOMPARE(rest, QString(254, QLatin1Char(' ')));

    DayArray back;
    // The round trip must be stable: encoding what was decoded gives the same 254 characters.
    CardStore::decodeDay(text, back, 7);
    QCOMPARE(back.text(7, column), expected);
    QCOMPARE(CardStore::encodeDay(back, 7), text);
}

void TestCardStore::separatorsAreBlankWhateverTheFieldHeld()
{
    DayArray days;
    // Decoding takes only the slots, so the characters between and after them are lost. Of the
    // 254, 6 * 39 = 234 come back, and 4 separators and a tail of 16 turn blank.
    CardStore::decodeDay(QString(254, QLatin1Char('x')), days, 1);
    const QString text = CardStore::encodeDay(days, 1);
    QCOMPARE(text.size(), 254);
    for (int position : { 79, 119, 159, 199 })
        QCOMPARE(text.at(position - 1), QLatin1Char(' '));
    QCOMPARE(text.mid(238), QString(16, QLatin1Char(' ')));
    QCOMPARE(text.count(QLatin1Char('x')), 6 * 39);

    // A day never written encodes as blanks over the full length, not as an empty string.
    DayArray blank;
    QCOMPARE(CardStore::encodeDay(blank, 31), QString(254, QLatin1Char(' ')));
}

void TestCardStore::aCharacterAcrossTwoSlotsIsNeverHalved()
{
    // A day text written elsewhere with a character of two units on the line between two slots.
    QString text(254, QLatin1Char(' '));
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Indexes 38 and 39 are the last place of the first slot and the first place of the second, so
    // each slot receives one half of the character. Both halves must be dropped.
    text.replace(38, 2, smile);
    DayArray days;
    CardStore::decodeDay(text, days, 5);
    const QString stored = CardStore::encodeDay(days, 5);
    // Half a character does not survive the conversion to UTF-8 and back, so this comparison would
    // fail if one were left.
    QCOMPARE(QString::fromUtf8(stored.toUtf8()), stored);
    QCOMPARE(stored, QString(254, QLatin1Char(' ')));
}

void TestCardStore::validDayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Starts from a day with all slots full, so that in the cases below only the length or a
    // character outside the slots can make the text invalid.
    DayArray full;
    for (int column : DayArray::TextColumns)
        full.setText(3, column, QString(39, QLatin1Char('x')));
    const QString stored = CardStore::encodeDay(full, 3);
    QTest::newRow("never saved") << QString() << true;
    QTest::newRow("every slot full") << stored << true;
    QTest::newRow("one short") << stored.left(253) << false;
    // The four separators, then the first and the last place of the tail: one character in any of
    // them is enough to refuse the text.
    for (int position : { 79, 119, 159, 199, 239, 254 }) {
        QString t = stored;
        t[position - 1] = QLatin1Char('x');
        QTest::addRow("filled at %d", position) << t << false;
    }
}

void TestCardStore::validDayText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CardStore::validDayText(text), valid);
    // The overload for Latin-1 text must agree with the other. The view does not own its
    // characters, so `bytes` has to stay alive during the call.
    const QByteArray bytes = text.toLatin1();
    QCOMPARE(CardStore::validDayText(QLatin1StringView(bytes)), valid);
}

void TestCardStore::loadingKeepsTrailingBlanksAndHolidayFlags()
{
    DayArray days;
    days.setText(3, 1, QStringLiteral("ROSSI Mario"));
    const QString text = CardStore::encodeDay(days, 3);
    DayArray loaded;
    // The flag is set before decoding: the stored text carries no holiday, so loading it must
    // leave the flag as it was.
    loaded.setHoliday(3, 1);
    CardStore::decodeDay(text, loaded, 3);
    QCOMPARE(loaded.text(3, 1), QStringLiteral("ROSSI Mario").leftJustified(39, QLatin1Char(' ')));
    QCOMPARE(loaded.holiday(3), 1);
    QCOMPARE(CardStore::cardKey(2019, 9), QStringLiteral("201909"));
}

void TestCardStore::showMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QList<QDate>>("archive");
    QTest::addColumn<int>("days");
    QTest::addColumn<QList<int>>("holidays");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("dd1");

    QTest::newRow("April has 30 days and its weekends are holidays")
        << 2019 << 4 << QList<QDate> {} << 30 << QList<int> { 6, 7, 13, 14, 20, 21, 27, 28 } << QStringLiteral("01 Lu")
        << QStringLiteral("01 Lu Lu");
    QTest::newRow("February of a leap year shows 29 days")
        << 2020 << 2 << QList<QDate> {} << 29 << QList<int> { 1, 2, 8, 9, 15, 16, 22, 23, 29 }
        << QStringLiteral("01 Sa") << QStringLiteral("01 Sa Sa");
    QTest::newRow("February of a common year shows 28 days")
        << 2019 << 2 << QList<QDate> {} << 28 << QList<int> { 2, 3, 9, 10, 16, 17, 23, 24 } << QStringLiteral("01 Ve")
        << QStringLiteral("01 Ve Ve");
    QTest::newRow("15 August is a holiday even on a Thursday")
        << 2019 << 8 << QList<QDate> {} << 31 << QList<int> { 3, 4, 10, 11, 15, 17, 18, 24, 25, 31 }
        << QStringLiteral("01 Gi") << QStringLiteral("01 Gi Gi");
    // 9 December 2019 is a Monday and a holiday only because the archive lists it. The archive's 4
    // November must not mark 4 December: the whole date counts, not the day number.
    QTest::newRow("25 and 26 December are holidays, a weekday of the archive too")
        << 2019 << 12 << QList<QDate> { QDate(2019, 12, 9), QDate(2019, 11, 4) } << 31
        << QList<int> { 1, 7, 8, 9, 14, 15, 21, 22, 25, 26, 28, 29 } << QStringLiteral("01 Do")
        << QStringLiteral("01 Do Do");
    QTest::newRow("a card of month 0 has no days")
        << 2019 << 0 << QList<QDate> {} << 0 << QList<int> {} << QStringLiteral("01") << QString();
}

void TestCardStore::showMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QList<QDate>, archive);
    QFETCH(int, days);
    QFETCH(QList<int>, holidays);
    QFETCH(QString, label1);
    QFETCH(QString, dd1);

    DayArray wt, wtk;
    DayLabels dd;
    // Old text in each entry shows whether the layout clears those past the end of the month.
    dd.fill(QStringLiteral("old"));
    const QSet<QDate> local(archive.begin(), archive.end());
    // Twice: a second layout must not repeat an abbreviation.
    MonthGrid::ShowMonth(year, month, local, wt, wtk, dd);
    const MonthLabels labels = MonthGrid::ShowMonth(year, month, local, wt, wtk, dd);

    QCOMPARE(labels[0].text, label1);
    QCOMPARE(dd[0], dd1);
    for (int k = 1; k <= 31; ++k) {
        const DayLabel& l = labels[k - 1];
        const bool holiday = holidays.contains(k);
        QCOMPARE(l.inMonth, k <= days);
        QCOMPARE(l.holiday, holiday);
        QCOMPARE(wt.holiday(k), holiday ? 1 : 0);
        QCOMPARE(wtk.holiday(k), holiday ? 1 : 0);
        if (k > days) {
            QCOMPARE(dd[k - 1], QString());
            // In a real month the days beyond its end start at 29 or later, so their labels are
            // empty. Only month 0 gets here with smaller numbers, where labels 1 to 27 keep their
            // text and 28 to 31 are empty.
            QCOMPARE(l.text.isEmpty(), k > 27);
        } else {
            QCOMPARE(l.text.size(), 5);
            // "01 Lu" plus its own text from index 2, " Lu", gives "01 Lu Lu".
            QCOMPARE(dd[k - 1], l.text + l.text.mid(2));
        }
    }
}

void TestCardStore::flagsOfRow31AreResetByAShorterMonth()
{
    DayArray wt, wtk;
    DayLabels dd;
    MonthGrid::ShowMonth(2019, 3, {}, wt, wtk, dd); // 31 March 2019 is a Sunday
    QCOMPARE(wt.holiday(31), 1);
    // April has no day 31, but the arrays still hold the flag March left there; the new layout has
    // to clear it. Labels count from 0, so dd[30] belongs to day 31.
    MonthGrid::ShowMonth(2019, 4, {}, wt, wtk, dd);
    QCOMPARE(wt.holiday(31), 0);
    QCOMPARE(wtk.holiday(31), 0);
    QCOMPARE(dd[30], QString());
}

QTEST_GUILESS_MAIN(TestCardStore)
#include "tst_cardstore.moc"
