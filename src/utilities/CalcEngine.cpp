#include "utilities/CalcEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

namespace {

struct KeyInfo
{
    CalcEngine::Key key;
    const char* caption;
    const char* label;
};

// Button captions and the label each key leaves in the last-operation box ("." leaves it alone).
constexpr std::array<KeyInfo, 37> kKeys { {
    { CalcEngine::Key::Digit0, "0", "0" },
    { CalcEngine::Key::Digit1, "1", "1" },
    { CalcEngine::Key::Digit2, "2", "2" },
    { CalcEngine::Key::Digit3, "3", "3" },
    { CalcEngine::Key::Digit4, "4", "4" },
    { CalcEngine::Key::Digit5, "5", "5" },
    { CalcEngine::Key::Digit6, "6", "6" },
    { CalcEngine::Key::Digit7, "7", "7" },
    { CalcEngine::Key::Digit8, "8", "8" },
    { CalcEngine::Key::Digit9, "9", "9" },
    { CalcEngine::Key::Point, ".", nullptr },
    { CalcEngine::Key::Plus, "+", "+" },
    { CalcEngine::Key::Minus, "-", "-" },
    { CalcEngine::Key::Times, "*", "*" },
    { CalcEngine::Key::Divide, "/", "/" },
    { CalcEngine::Key::Equals, "=", "=" },
    { CalcEngine::Key::Clear, "C", "C" },
    { CalcEngine::Key::ClearAcc, "AC", "A" },
    { CalcEngine::Key::ChangeSign, "+/-", "+/-" },
    { CalcEngine::Key::Reciprocal, "1/X", "1/X" },
    { CalcEngine::Key::Swap, "X<>Y", "X<>Y" },
    { CalcEngine::Key::MemoryClear, "MC", "MC" },
    { CalcEngine::Key::MemoryRecall, "MR", "MR" },
    { CalcEngine::Key::MemoryPlus, "M+", "M+" },
    { CalcEngine::Key::MemoryMinus, "M-", "M-" },
    { CalcEngine::Key::Int, "Int", "Int" },
    { CalcEngine::Key::Sin, "Sin", "Sin" },
    { CalcEngine::Key::Cos, "Cos", "Cos" },
    { CalcEngine::Key::Tan, "Tan", "Tan" },
    { CalcEngine::Key::Atan, "Atan", "ATan" },
    { CalcEngine::Key::Acos, "ACos", "ACos" },
    { CalcEngine::Key::Log10, "Log10", "Log10" },
    { CalcEngine::Key::Ln, "Ln", "Ln" },
    { CalcEngine::Key::Sqrt, "SQRT", "Sqrt" },
    { CalcEngine::Key::Pi, "PI", "PI" },
    { CalcEngine::Key::Factorial, "X!", "X!" },
    { CalcEngine::Key::Rand, "Rand", "Rand" },
} };

constexpr bool inKeyOrder()
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (static_cast<std::size_t>(kKeys[i].key) != i)
            return false;
    }
    return true;
}
static_assert(inKeyOrder(), "the key table is indexed by Key");

const KeyInfo& info(CalcEngine::Key key) { return kKeys[static_cast<std::size_t>(key)]; }

constexpr double kLimit = 1e13; // first value with 14 integer digits
// Digits a double holds exactly: typing stops there, so X is always what the display shows.
constexpr double kSignificant = 1e15;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

std::optional<CalcEngine::Key> CalcEngine::keyFromCaption(const QString& text)
{
    for (const KeyInfo& k : kKeys) {
        if (text == QLatin1String(k.caption))
            return k.key;
    }
    return std::nullopt;
}

QString CalcEngine::caption(Key key) { return QString::fromLatin1(info(key).caption); }

// The magnitude with four decimals, of which only those within the fifteen significant digits that a
// double holds exactly; the others are zeros rather than the noise of the binary fraction.
static QString digitsOf(double value)
{
    const double magnitude = std::abs(value);
    const auto whole = static_cast<int>(QString::number(std::floor(magnitude), 'f', 0).size());
    const int decimals = std::clamp(15 - whole, 0, CalcEngine::kDecimals);
    QString digits = QString::number(magnitude, 'f', decimals);
    if (decimals == 0)
        digits += QLatin1Char('.');
    return digits + QString(CalcEngine::kDecimals - decimals, QLatin1Char('0'));
}

bool CalcEngine::fits(double value)
{
    return std::isfinite(value) && digitsOf(value).indexOf(QLatin1Char('.')) <= kIntegerDigits;
}

QString CalcEngine::format(double value)
{
    if (value == 0)
        return QString();
    if (!fits(value))
        return QString::fromLatin1(kErrorText);
    const QString digits = digitsOf(value);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    // A value that rounds to zero carries no sign.
    const bool negative = value < 0 && digits != QStringLiteral("0.0000");
    return (negative ? QStringLiteral("-") : QString()) + whole + digits.mid(point);
}

// A value the display cannot show becomes "not a number", which every later operation keeps.
double CalcEngine::checked(double value) { return fits(value) ? value : kNaN; }

// The calculation goes on with X as its next operand: the pending operator stays.
void CalcEngine::storeX(double value) { m_x = checked(value); }

// A function's result becomes the running result, which the next operator continues.
void CalcEngine::storeY(double value)
{
    m_y = checked(value);
    m_x = 0;
    m_decimal = 0;
    m_operator = QLatin1Char('+');
}

double CalcEngine::combine(double y, QChar op, double x) const
{
    switch (op.unicode()) {
    case '-':
        return y - x;
    case '*':
        return y * x;
    case '/':
        return y / x; // by zero: infinity or not a number, shown as "Errore"
    default:
        return y + x;
    }
}

void CalcEngine::evaluate(QChar key)
{
    m_y = checked(combine(m_y, m_operator, m_x));
    m_x = 0;
    m_decimal = 0;
    m_operator = key == QLatin1Char('=') ? QLatin1Char('+') : key;
}

CalcEngine::Outcome CalcEngine::refuse(const QString& message)
{
    Outcome out;
    out.refreshed = false;
    out.message = message;
    out.beep = message.isEmpty();
    return out;
}

CalcEngine::Outcome CalcEngine::typeDigit(int digit)
{
    // Digits extend the number away from zero, so a negative entry goes on as typed: -5 then 3 is -53.
    const double sign = std::signbit(m_x) ? -1.0 : 1.0;
    if (m_decimal == 0) {
        const double next = m_x * 10 + sign * digit;
        if (std::abs(next) >= kLimit)
            return refuse(QString()); // the display has no room for another integer digit
        m_x = next;
    } else {
        const int place = static_cast<int>(std::lround(-std::log10(m_decimal)));
        if (place > kDecimals || std::abs(m_x) * std::pow(10.0, place) >= kSignificant)
            return refuse(QString()); // nor for a fifth decimal, nor for a digit a double cannot hold
        // Rounded to the digits typed, so 0.3 is the nearest double to 0.3 and not 3 times 0.1.
        m_x = roundTo(m_x + sign * m_decimal * digit, place);
        m_decimal /= 10;
    }
    return {};
}

CalcEngine::Outcome CalcEngine::press(Key key)
{
    Outcome out;
    switch (key) {
    case Key::Digit0:
    case Key::Digit1:
    case Key::Digit2:
    case Key::Digit3:
    case Key::Digit4:
    case Key::Digit5:
    case Key::Digit6:
    case Key::Digit7:
    case Key::Digit8:
    case Key::Digit9:
        out = typeDigit(static_cast<int>(key) - static_cast<int>(Key::Digit0));
        break;
    case Key::Point:
        if (m_decimal != 0)
            return refuse(QString());
        m_decimal = 0.1;
        out.refreshed = false;
        return out;
    case Key::Plus:
    case Key::Minus:
    case Key::Times:
    case Key::Divide:
        evaluate(QLatin1Char(info(key).caption[0]));
        break;
    case Key::Equals:
        evaluate(QLatin1Char('='));
        break;
    case Key::Clear:
        m_x = 0;
        m_decimal = 0;
        m_y = 0;
        m_operator = QLatin1Char('+');
        break;
    case Key::ClearAcc:
        m_x = 0;
        m_decimal = 0;
        break;
    case Key::ChangeSign:
        storeX(-m_x);
        break;
    case Key::Reciprocal:
        storeX(1 / m_x);
        break;
    case Key::Swap: {
        const double oldY = m_y;
        m_y = m_x;
        storeX(oldY);
        break;
    }
    case Key::MemoryClear:
        m_memory = 0;
        break;
    case Key::MemoryRecall:
        storeX(m_memory);
        break;
    case Key::MemoryPlus:
        m_memory = checked(m_memory + m_y);
        m_operator = QLatin1Char('+');
        break;
    case Key::MemoryMinus:
        m_memory = checked(m_memory - m_y);
        m_operator = QLatin1Char('+');
        break;
    case Key::Int:
        storeY(std::trunc(m_x));
        break;
    case Key::Sin:
        storeY(std::sin(m_x));
        break;
    case Key::Cos:
        storeY(std::cos(m_x));
        break;
    case Key::Tan:
        storeY(std::tan(m_x));
        break;
    case Key::Atan:
        storeY(std::atan(m_x));
        break;
    case Key::Acos:
        if (m_x < -1 || m_x > 1)
            return refuse(QStringLiteral("Illegal ACOS() argument"));
        storeY(std::acos(m_x));
        break;
    case Key::Log10:
        if (m_x <= 0)
            return refuse(QStringLiteral("Illegal accumulator value"));
        storeY(std::log10(m_x));
        break;
    case Key::Ln:
        if (m_x <= 0)
            return refuse(QStringLiteral("Illegal accumulator value"));
        storeY(std::log(m_x));
        break;
    case Key::Sqrt:
        if (m_x < 0)
            return refuse(QStringLiteral("SQRT of negative value is illegal"));
        storeY(std::sqrt(m_x));
        break;
    case Key::Pi:
        storeX(std::numbers::pi);
        break;
    case Key::Factorial: {
        if (m_x == 0) {
            storeY(1);
            break;
        }
        if (std::isfinite(m_x) && std::trunc(m_x) != m_x)
            return refuse(QStringLiteral("Cannot compute factorial of non-integer"));
        if (m_x < 0)
            return refuse(QStringLiteral("Il fattoriale di un numero negativo non esiste"));
        double product = m_x;
        // Past 170! the product is infinite; stop there rather than count down from a huge X.
        for (double k = m_x - 1; k >= 2 && std::isfinite(product); --k)
            product *= k;
        storeY(product);
        break;
    }
    case Key::Rand: {
        // The same X always gives the same number; each number seeds the next.
        std::mt19937_64 generator(std::bit_cast<std::uint64_t>(m_x));
        storeX(static_cast<double>(generator() >> 11) * 0x1.0p-53);
        break;
    }
    }
    if (out.refreshed)
        m_label = QString::fromLatin1(info(key).label);
    return out;
}
