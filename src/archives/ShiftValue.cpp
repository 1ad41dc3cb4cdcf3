/*
 * Turns shift values into text and back by way of whole hundredths, so that display, editing and
 * parsing agree on the same two decimals.
 */
#include "archives/ShiftValue.h"

#include <QRegularExpression>

#include <cmath>

namespace ShiftValue {

namespace {
qint64 cents(double value) { return std::llround(value * 100.0); }
} // namespace

QString edited(double value)
{
    const qint64 c = cents(value);
    if (c == 0)
        return {};
    return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

QString shown(double value)
{
    const qint64 c = cents(value);
    if (c == 0)
        return {};
    QString whole = QString::number(c / 100);
    // Works from the right, so an insertion does not shift the positions still to come: 1234567 is
    // split at 4, then at 1, giving 1 234 567.
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    return QStringLiteral("%1.%2").arg(whole).arg(c % 100, 2, 10, QLatin1Char('0'));
}

bool parse(const QString& text, double& value)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{0,8})(?:[.,](\\d{0,2}))?$"));
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    const auto m = form.match(t);
    if (!m.hasMatch())
        return false;
    const qint64 whole = m.captured(1).toLongLong();
    const QString dec = m.captured(2).leftJustified(2, QLatin1Char('0'));
    // For "12,5" the whole part is 12 and the padded decimals are 50, so 1250 / 100.0 gives 12.5.
    value = double(whole * 100 + dec.toInt()) / 100.0;
    return true;
}

} // namespace ShiftValue
