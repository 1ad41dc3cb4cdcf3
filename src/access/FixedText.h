#pragma once

#include <QString>

// A result text of blanks with fields at fixed 1-based positions. Values are written left-aligned,
// cut to the field's width; the rest of the field stays blank.
class FixedText
{
public:
    explicit FixedText(int length)
        : m_text(length, QLatin1Char(' '))
    {
    }
    // Reads a text of any length as one of `length` characters (padded with blanks or cut).
    FixedText(const QString& text, int length)
        : m_text(text.left(length).leftJustified(length, QLatin1Char(' ')))
    {
    }

    void put(int position, int width, const QString& value);
    void put(int position, QChar c) { put(position, 1, QString(c)); }
    QString get(int position, int width) const { return m_text.mid(position - 1, width); }
    QChar at(int position) const { return m_text.at(position - 1); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Position 42 of every result text.
enum class ResultOutcome { Blank, Confirmed, Refused, Cancelled };
QChar outcomeChar(ResultOutcome o);
ResultOutcome outcomeFrom(QChar c); // anything but "1", "2", "3" reads as Blank
