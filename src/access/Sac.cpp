#include "access/Sac.h"

#include <cstdlib>

namespace {
// Texts were stored in a single-byte character set: Latin-1 codes, and "?" for a character that
// set has no code for.
int byteCode(QChar c) { return c.unicode() <= 0xFF ? c.unicode() : '?'; }
} // namespace

namespace Sac {

qint64 numericValue(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        n = n * 10 + (text.at(i).unicode() - '0');
        if (n > 1'000'000'000'000LL)
            break; // far beyond any digest; no overflow on garbage
    }
    return negative ? -n : n;
}

} // namespace Sac

QString SAC_CRYPTOR(const QString& key, const QDate& date, const QString& time)
{
    const QString k = key.trimmed().left(10).leftJustified(10, QLatin1Char(' '));
    qint64 p[11];
    for (int i = 0; i < 10; ++i)
        p[i + 1] = byteCode(k.at(i));

    // An empty date has no day or month.
    const qint64 d = date.isValid() ? date.day() : 0;
    const qint64 m = date.isValid() ? date.month() : 0;
    const qint64 h = Sac::numericValue(time.mid(0, 2));
    const qint64 n = Sac::numericValue(time.mid(3, 2));
    const qint64 s = Sac::numericValue(time.mid(6, 2));

    const qint64 j1 = d + p[2] + p[7];
    const qint64 j2 = m * p[1];
    const qint64 j3 = h * (p[10] + p[6]);
    const qint64 j4 = n;
    const qint64 j5 = s;
    const qint64 j6 = std::llabs(j1 - j2) + p[1];
    const qint64 j7 = std::llabs(j3 - j4) + p[1] + p[2] + p[3];
    const qint64 j8 = std::llabs(j4 - j5) + p[4] + p[5] + p[6];
    const qint64 j9 = std::llabs(j1 - j3) + p[7] + p[8] + p[9];
    const qint64 j10 = std::llabs(j2 - j5) + p[10];
    return QString::number(j1 + j2 + j3 + j4 + j5 + j6 + j7 + j8 + j9 + j10);
}
