/*
 * Writes values into text at fixed 1-based positions, so that a field never shifts its neighbours,
 * and maps an outcome to and from its single character.
 */
#include "access/FixedText.h"

void FixedText::put(int position, int width, const QString& value)
{
    const int from = position - 1;
    if (from < 0 || from >= m_text.size())
        return;
    // A field that would run past the end is shortened: position 239 with width 10 in a
    // 240-character text writes 2 characters.
    width = qMin(width, int(m_text.size()) - from);
    m_text.replace(from, width, value.left(width).leftJustified(width, QLatin1Char(' ')));
}

QChar outcomeChar(ResultOutcome o)
{
    switch (o) {
    case ResultOutcome::Confirmed:
        return QLatin1Char('1');
    case ResultOutcome::Refused:
        return QLatin1Char('2');
    case ResultOutcome::Cancelled:
        return QLatin1Char('3');
    case ResultOutcome::Blank:
        break;
    }
    return QLatin1Char(' ');
}

ResultOutcome outcomeFrom(QChar c)
{
    if (c == QLatin1Char('1'))
        return ResultOutcome::Confirmed;
    if (c == QLatin1Char('2'))
        return ResultOutcome::Refused;
    if (c == QLatin1Char('3'))
        return ResultOutcome::Cancelled;
    return ResultOutcome::Blank;
}
