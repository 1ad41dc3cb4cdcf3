#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A table as the terminal shows it (--format text): each column as wide as its widest cell (and at
// least its least width), the columns a separator apart, no blanks at the end of a line. A cell wider
// than its column's least width widens the column instead of pushing the rest aside.
class TextTable
{
public:
    enum class Align { Left, Right };
    struct Column
    {
        Align align = Align::Left;
        int minWidth = 0;
    };

    explicit TextTable(QVector<Column> columns, QString separator = QStringLiteral("  "));

    // A row of up to as many cells as there are columns; missing ones are empty.
    void add(const QStringList& cells);
    // Every row, a line each ending in '\n'.
    QString text() const;

private:
    QVector<Column> m_columns;
    QString m_separator;
    QVector<QStringList> m_rows;
};
