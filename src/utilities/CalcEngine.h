#pragma once

#include <QString>

#include <optional>

// The pocket calculator without its window: the registers X (`Acc`), Y (`Results`) and memory,
// the pending operator `OldOperand`, the weight `Decimal` of the next decimal digit, the label
// of the last operation and the rules by which every key changes them.
//
// A register whose value cannot be shown (a division by zero, a result with more than 13 integer
// digits, a logarithm's infinity) holds "not a number" from then on, so every calculation that
// uses it stays in error and its box shows "Errore" until it is cleared.
class CalcEngine
{
public:
    enum class Key {
        Digit0,
        Digit1,
        Digit2,
        Digit3,
        Digit4,
        Digit5,
        Digit6,
        Digit7,
        Digit8,
        Digit9,
        Point,
        Plus,
        Minus,
        Times,
        Divide,
        Equals,
        Clear,
        ClearAcc,
        ChangeSign,
        Reciprocal,
        Swap,
        MemoryClear,
        MemoryRecall,
        MemoryPlus,
        MemoryMinus,
        Int,
        Sin,
        Cos,
        Tan,
        Atan,
        Acos,
        Log10,
        Ln,
        Sqrt,
        Pi,
        Factorial,
        Rand,
    };

    // What one key did besides changing the registers.
    struct Outcome
    {
        bool refreshed = true; // the display shows the new registers
        bool beep = false; // the key was refused without a message
        QString message; // the key refused its argument and says why
    };

    static constexpr int kIntegerDigits = 13;
    static constexpr int kDecimals = 4;

    Outcome press(Key key);

    // The key whose button caption is text ("7", "+", "1/X", "SQRT", ...), if any.
    static std::optional<Key> keyFromCaption(const QString& text);
    static QString caption(Key key);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double memory() const { return m_memory; }
    double decimal() const { return m_decimal; }
    QChar pendingOperator() const { return m_operator; }
    QString label() const { return m_label; }

    // Up to 13 integer digits grouped in thousands by commas, a point and four decimals; blank
    // for zero; "Errore" for a value that does not fit.
    static QString format(double value);
    static bool fits(double value);

    static constexpr const char* kErrorText = "Errore";

private:
    void storeX(double value);
    void storeY(double value);
    void evaluate(QChar key);
    double combine(double y, QChar op, double x) const;
    Outcome typeDigit(int digit);
    Outcome refuse(const QString& message);
    static double checked(double value);

    double m_x = 0;
    double m_y = 0;
    double m_memory = 0;
    double m_decimal = 0;
    QChar m_operator = QLatin1Char('+');
    QString m_label;
};
