/*
 * Lays out stored rows as aligned text in two passes, since no line can be padded before the
 * widest cell of each column is known.
 */
#include "common/TextTable.h"

#include <algorithm>

TextTable::TextTable(QVector<Column> columns, QString separator)
    : m_columns(std::move(columns))
    , m_separator(std::move(separator))
{
}

void TextTable::add(const QStringList& cells) { m_rows.push_back(cells.mid(0, m_columns.size())); }

QString TextTable::text() const
{
    QVector<int> widths(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        // With a least width of 5 and cells of 3 and 8 characters, the column becomes 8 wide.
        widths[c] = m_columns.at(c).minWidth;
        for (const QStringList& row : m_rows)
            widths[c] = std::max(widths[c], c < row.size() ? int(row.at(c).size()) : 0);
    }
    QString out;
    for (const QStringList& row : m_rows) {
        QString line;
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString cell = c < row.size() ? row.at(c) : QString();
            if (c > 0)
                line += m_separator;
            line += m_columns.at(c).align == Align::Right ? cell.rightJustified(widths[c])
                                                          : cell.leftJustified(widths[c]);
        }
        // This also removes a blank separator left before empty cells at the end of the row.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out;
}
