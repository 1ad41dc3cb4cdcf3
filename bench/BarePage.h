#pragma once

// The floor of a printed month: one A4 landscape page of a 31-row, 7-column grid of texts drawn
// straight with QPainter into a PDF, with no layout rules at all. Shared by the in-process
// benchmark and the bare program that the whole-process measure starts.
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace BarePage {

using Rows = std::vector<std::array<QString, 7>>;

inline bool write(const QString& path, const QString& title, const Rows& rows)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 9, 10, 9), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    p.setFont(font);
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const double rowHeight = page.height() / double(rows.size() + 3);
    const double colWidth = page.width() / 7.0;
    p.drawText(QRectF(0, 0, page.width(), rowHeight * 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 7; ++c) {
            const QRectF cell(c * colWidth, (r + 2) * rowHeight, colWidth, rowHeight);
            p.drawRect(cell);
            p.drawText(cell.adjusted(20, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, rows[r][size_t(c)]);
        }
    }
    return p.end();
}

} // namespace BarePage
