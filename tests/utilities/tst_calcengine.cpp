/*
 * Presses keys on a calculator engine by their captions and checks what its registers would show.
 * A table of rows feeds one test function, which plays each row's sequence on a new CalcEngine,
 * gathers messages and beeps on the way and compares the registers and the label at the end. Rows
 * share no engine, so their order does not matter and one failure cannot spoil the next. Random
 * numbers have no fixed expected text, so they are checked apart, by range and repeatability.
 */
#include "utilities/CalcEngine.h"

#include <QTest>

class TestCalcEngine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with keys() by the _data suffix: it fills the table first, then
    // keys() runs once for each row.
    void keys_data();
    void keys();
    void rand();
};

void TestCalcEngine::keys_data()
{
    QTest::addColumn<QString>("sequence"); // button captions, one blank between keys
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message"); // the last message shown
    QTest::addColumn<int>("beeps");

    // Stands for a register that shows blank, and for no message. QString compares a null and an
    // empty string as equal, so either result passes.
    const QString none;
    const QString errore = QStringLiteral("Errore");

    QTest::newRow("12 + 3 = shows Y 15 and a blank X") << "1 2 + 3 =" << none << "15.0000" << none << "=" << none << 0;
    QTest::newRow("a further + 5 = goes on from the result")
        << "1 2 + 3 = + 5 =" << none << "20.0000" << none << "=" << none << 0;
    QTest::newRow("2 . 5 gives X 2.5 and the decimal point leaves the label")
        << "2 . 5"
        << "2.5000" << none << none << "5" << none << 0;
    // The label stays at 5: the refused point does not replace the caption of the last accepted
    // digit.
    QTest::newRow("a second decimal point beeps and changes nothing") << "2 . 5 ."
                                                                      << "2.5000" << none << none << "5" << none << 1;
    QTest::newRow("the decimal point keeps the pending operator: 5 * 2.5 = is 12.5")
        << "5 * 2 . 5 =" << none << "12.5000" << none << "=" << none << 0;
    QTest::newRow("+/- keeps the pending operator: 5 * 3 +/- = is -15")
        << "5 * 3 +/- =" << none << "-15.0000" << none << "=" << none << 0;
    // Before the swap Y holds 10 and X holds 3. Afterwards Y is 3 and X is 10, so the pending
    // minus gives 3 - 10 = -7.
    QTest::newRow("X<>Y keeps the pending operator: 10 - 3 X<>Y = is 3 - 10")
        << "1 0 - 3 X<>Y =" << none << "-7.0000" << none << "=" << none << 0;
    QTest::newRow("X<>Y shows the swapped registers") << "1 0 - 3 X<>Y"
                                                      << "10.0000"
                                                      << "3.0000" << none << "X<>Y" << none << 0;
    // SQRT puts 3 into Y in place of the 2 and drops the first multiplication, so the end is 3 * 2
    // = 6. Were that multiplication still pending, it would be 2 * 3 * 2 = 12.
    QTest::newRow("a function's result goes on as the running result: 2 * 9 SQRT * 2 = is 6")
        << "2 * 9 SQRT * 2 =" << none << "6.0000" << none << "=" << none << 0;
    QTest::newRow("2 * PI = is two pi") << "2 * PI =" << none << "6.2832" << none << "=" << none << 0;
    // The new digit has to move the number away from zero: -5 becomes -(50 + 3) = -53. Plain value
    // * 10 + digit would give -50 + 3 = -47.
    QTest::newRow("digits typed after +/- extend the negative number")
        << "5 +/- 3"
        << "-53.0000" << none << none << "3" << none << 0;
    QTest::newRow("thousands are grouped by commas, with the sign in front")
        << "1 2 3 4 5 6 7 +/-"
        << "-1,234,567.0000" << none << none << "+/-" << none << 0;
    // The first thirteen digits stay as typed; the final 4 is dropped, not rounded in, and the
    // label remains 3.
    QTest::newRow("a fourteenth integer digit is refused with a beep")
        << "1 2 3 4 5 6 7 8 9 0 1 2 3 4"
        << "1,234,567,890,123.0000" << none << none << "3" << none << 1;
    QTest::newRow("a fifth decimal is refused with a beep") << ". 1 2 3 4 5"
                                                            << "0.1234" << none << none << "4" << none << 1;
    // Thirteen integer digits leave room for two decimals, so the third 9 after the point beeps
    // although four decimals are otherwise allowed. A double keeps 15 significant decimal digits.
    // The +/- afterwards shows that a full number can still change sign.
    QTest::newRow("decimals stop at fifteen digits in all, the most a number keeps exactly")
        << "9 9 9 9 9 9 9 9 9 9 9 9 9 . 9 9 9 +/-"
        << "-9,999,999,999,999.9900" << none << none << "+/-" << none << 1;
    // -1 / 100000 is -0.00001, which rounds to zero at four decimals. The sign must follow the
    // rounded figure, or the display would read -0.0000.
    QTest::newRow("a negative value too small for four decimals shows no sign")
        << "1 +/- / 1 0 0 0 0 0 =" << none << "0.0000" << none << "=" << none << 0;
    // Blank means exactly zero, as in the row for Sin of 0; 0.00001 only rounds to zero and must
    // still be shown.
    QTest::newRow("a value too small for four decimals shows 0.0000, not a blank")
        << "1 / 1 0 0 0 0 0 =" << none << "0.0000" << none << "=" << none << 0;

    QTest::newRow("4 X! gives Y 24") << "4 X!" << none << "24.0000" << none << "X!" << none << 0;
    QTest::newRow("0 X! gives 1") << "0 X!" << none << "1.0000" << none << "X!" << none << 0;
    QTest::newRow("1 X! gives 1") << "1 X!" << none << "1.0000" << none << "X!" << none << 0;
    // A refused function changes nothing but the message: X stays, Y stays blank, the label stays
    // at the last digit and there is no beep.
    QTest::newRow("2.5 X! gives the message and keeps X") << "2 . 5 X!"
                                                          << "2.5000" << none << none << "5"
                                                          << "Cannot compute factorial of non-integer" << 0;
    QTest::newRow("a negative whole number has no factorial") << "3 +/- X!"
                                                              << "-3.0000" << none << none << "+/-"
                                                              << "Il fattoriale di un numero negativo non esiste" << 0;
    // 18! is 6,402,373,705,728,000, sixteen digits against the thirteen the display takes. This is
    // an overflow, not a refusal, so the label does change to X! and no message appears.
    QTest::newRow("18! has more integer digits than the display and shows Errore")
        << "1 8 X!" << none << errore << none << "X!" << none << 0;
    // Multiplying up to 999,999,999,999 one factor at a time would keep the test running for ages;
    // the engine has to stop once the result is out of range.
    QTest::newRow("the factorial of a huge number ends at once in Errore")
        << "9 9 9 9 9 9 9 9 9 9 9 9 X!" << none << errore << none << "X!" << none << 0;

    QTest::newRow("SQRT of a negative X gives the message and keeps X") << "1 +/- SQRT"
                                                                        << "-1.0000" << none << none << "+/-"
                                                                        << "SQRT of negative value is illegal" << 0;
    // The label is not always the caption: SQRT shows as Sqrt, Atan as ATan and AC as A. A row's
    // label column needs the engine's spelling.
    QTest::newRow("SQRT of 9 puts 3 into Y") << "9 SQRT" << none << "3.0000" << none << "Sqrt" << none << 0;
    QTest::newRow("Ln of a zero X gives the message") << "0 Ln" << none << none << none << "0"
                                                      << "Illegal accumulator value" << 0;
    QTest::newRow("Log10 of a zero X gives the message") << "0 Log10" << none << none << none << "0"
                                                         << "Illegal accumulator value" << 0;
    QTest::newRow("Log10 of a negative X gives the message") << "2 +/- Log10"
                                                             << "-2.0000" << none << none << "+/-"
                                                             << "Illegal accumulator value" << 0;
    QTest::newRow("Log10 of 1000 is 3") << "1 0 0 0 Log10" << none << "3.0000" << none << "Log10" << none << 0;
    QTest::newRow("Ln of 10") << "1 0 Ln" << none << "2.3026" << none << "Ln" << none << 0;
    QTest::newRow("ACos of 1.5 gives the message and keeps X") << "1 . 5 ACos"
                                                               << "1.5000" << none << none << "5"
                                                               << "Illegal ACOS() argument" << 0;
    // -1 is the edge of the range ACos accepts, so the check on the argument must let it through.
    QTest::newRow("ACos of -1 is pi") << "1 +/- ACos" << none << "3.1416" << none << "ACos" << none << 0;
    QTest::newRow("Cos of 0 is 1") << "Cos" << none << "1.0000" << none << "Cos" << none << 0;
    QTest::newRow("Sin of 0 leaves Y blank") << "Sin" << none << none << none << "Sin" << none << 0;
    QTest::newRow("Tan of 1") << "1 Tan" << none << "1.5574" << none << "Tan" << none << 0;
    QTest::newRow("Atan of 1 is a quarter of pi and labelled ATan")
        << "1 Atan" << none << "0.7854" << none << "ATan" << none << 0;
    // -2.7 becomes -2; rounding down would give -3.
    QTest::newRow("Int truncates toward zero into Y")
        << "2 . 7 +/- Int" << none << "-2.0000" << none << "Int" << none << 0;

    QTest::newRow("M+ after 7 = adds 7 to the memory") << "7 = M+" << none << "7.0000"
                                                       << "7.0000"
                                                       << "M+" << none << 0;
    QTest::newRow("C keeps the memory") << "7 = M+ C" << none << none << "7.0000"
                                        << "C" << none << 0;
    QTest::newRow("MC clears the memory") << "7 = M+ C MC" << none << none << none << "MC" << none << 0;
    // M- takes 7 from an empty memory, 0 - 7 = -7. MR copies that into X and leaves Y at 7.
    QTest::newRow("M- subtracts Y and MR recalls the memory into X") << "7 = M- MR"
                                                                     << "-7.0000"
                                                                     << "7.0000"
                                                                     << "-7.0000"
                                                                     << "MR" << none << 0;
    // The multiplication sign moves 3 into Y and M+ adds it to the memory. With the multiplication
    // ended, 4 = gives 3 + 4 = 7 instead of 12.
    QTest::newRow("M+ ends the pending operation: the next number is added") << "3 * M+ 4 =" << none << "7.0000"
                                                                             << "3.0000"
                                                                             << "=" << none << 0;
    QTest::newRow("AC clears only X and is labelled A") << "5 + 3 AC" << none << "5.0000" << none << "A" << none << 0;
    // The pending plus and the 5 in Y survive AC, so the sum is 5 + 4 = 9.
    QTest::newRow("after AC the next number replaces the cleared one")
        << "5 + 3 AC 4 =" << none << "9.0000" << none << "=" << none << 0;

    QTest::newRow("division by zero shows Errore") << "5 / 0 =" << none << errore << none << "=" << none << 0;
    // Not even the multiplication by zero may bring back a number; the row for C shows a way out.
    QTest::newRow("a calculation on Errore stays Errore")
        << "5 / 0 = + 2 = * 0 =" << none << errore << none << "=" << none << 0;
    QTest::newRow("C clears Errore") << "5 / 0 = C 2 =" << none << "2.0000" << none << "=" << none << 0;
    // Unlike SQRT or Ln, 1/X leaves its result in X, so Errore appears there and Y stays blank.
    QTest::newRow("1/X of zero shows Errore in X") << "1/X" << errore << none << none << "1/X" << none << 0;
    QTest::newRow("1/X of 4 is a quarter") << "4 1/X"
                                           << "0.2500" << none << none << "1/X" << none << 0;
    // 9,999,999 squared is 99,999,980,000,001, fourteen digits, one more than fits.
    QTest::newRow("a product beyond 13 integer digits shows Errore")
        << "9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 =" << none << errore << none << "=" << none << 0;
    QTest::newRow("M+ of Errore puts Errore into the memory until MC")
        << "1 / 0 = M+" << none << errore << errore << "M+" << none << 0;
}

void TestCalcEngine::keys()
{
    QFETCH(QString, sequence);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, memory);
    QFETCH(QString, label);
    QFETCH(QString, message);
    QFETCH(int, beeps);

    CalcEngine calc;
    QString lastMessage;
    int beeped = 0;
    // split() keeps empty parts, so two blanks in a row would pass an empty caption to
    // keyFromCaption().
    for (const QString& caption : sequence.split(QLatin1Char(' '))) {
        const std::optional<CalcEngine::Key> key = CalcEngine::keyFromCaption(caption);
        // QVERIFY2 leaves the function when it fails, so the dereference below is reached only
        // with a key; the output names the caption at fault.
        QVERIFY2(key, qPrintable(caption));
        const CalcEngine::Outcome out = calc.press(*key);
        // A later key without a message must not wipe an earlier one, as the column expects the
        // last message shown.
        if (!out.message.isEmpty())
            lastMessage = out.message;
        beeped += out.beep ? 1 : 0;
    }
    // Registers are compared as display text, so rounding, commas, blanks and Errore are checked
    // along with the value.
    QCOMPARE(CalcEngine::format(calc.x()), x);
    QCOMPARE(CalcEngine::format(calc.y()), y);
    QCOMPARE(CalcEngine::format(calc.memory()), memory);
    QCOMPARE(calc.label(), label);
    QCOMPARE(lastMessage, message);
    QCOMPARE(beeped, beeps);
}

void TestCalcEngine::rand()
{
    // Builds a new engine on each call, so equal results can only come from the keys pressed, not
    // from state left by an earlier draw. Captions are dereferenced unchecked and must therefore
    // be valid.
    const auto draw = [](const QString& sequence) {
        CalcEngine calc;
        for (const QString& caption : sequence.split(QLatin1Char(' ')))
            calc.press(*CalcEngine::keyFromCaption(caption));
        return calc.x();
    };
    // Rand leaves its number in X, from 0 up to but not including 1.
    const double a = draw(QStringLiteral("4 2 Rand"));
    QVERIFY(a >= 0 && a < 1);
    QCOMPARE(draw(QStringLiteral("4 2 Rand")), a); // seeded with X: the same X, the same number
    QVERIFY(draw(QStringLiteral("4 3 Rand")) != a);
    // A second Rand has to move on to another number instead of repeating the one that the seed 42
    // gave.
    const double b = draw(QStringLiteral("4 2 Rand Rand"));
    QVERIFY(b >= 0 && b < 1 && b != a);
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestCalcEngine)
#include "tst_calcengine.moc"
