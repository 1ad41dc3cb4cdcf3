/*
 * Lays a Report out on a paged device and paints it, with a PDF in memory or on disk built on top
 * of that. Pass walks the report downwards, keeping the height reached in m_y; without a painter
 * it just measures and counts pages, with one it also draws. paint() runs measuring passes until
 * size and padding suit fitPages, then a painting pass that knows the page total. Both kinds of
 * pass must break pages at the same places, so whatever moves m_y has to run with or without a
 * painter.
 */
#include "reports/ReportPainter.h"
#include "common/Dates.h"
#include "common/OutputTarget.h"
#include "common/SavedFile.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QColor kHeaderFill(0xd5, 0xdd, 0xe5);
// Also fills the swatch of the legend in beginPage, so the key matches the rows it explains.
const QColor kShadedFill(0xc8, 0xc8, 0xc8);
// Lighter than kShadedFill, so a marked row still stands out where it crosses a shaded column.
const QColor kColumnFill(0xe4, 0xe4, 0xe4);
const QColor kTotalFill(0xee, 0xee, 0xee);
const QColor kGrid(0x70, 0x70, 0x70);

// Takes fractional points because fitting a report goes down by half a point at a time. The style
// hint steers the choice to another sans serif where the named family is not installed.
QFont reportFont(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // Plain glyphs: ligatures would turn "fi" into one sign that text extraction misreads.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Heights of measured texts by font, width, alignment and text. The passes that fit a report to
// its pages mostly change only the vertical padding, so each text is measured once, not per pass.
using HeightCache = QHash<QString, double>;

// One pass over the report: the first only measures and counts pages, the second paints them.
class Pass
{
public:
    // Fixes the fonts, paddings and column positions for the whole pass, so another font size or
    // padding needs a new Pass. The report, device and cache are kept by reference or pointer and
    // must outlive it; a null painter makes it a measuring pass.
    Pass(const Report& report,
        QPagedPaintDevice& device,
        QPainter* painter,
        int totalPages,
        HeightCache* heights = nullptr)
        : m_report(report)
        , m_device(device)
        , m_painter(painter)
        , m_totalPages(totalPages)
        , m_heights(heights)
    {
        m_dpi = device.logicalDpiY();
        const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
        m_width = paintRect.width();
        // The 8 mm kept free are those drawFoot uses: 3 mm of gap and a line of 5 mm.
        m_bottom = paintRect.height() - mm(8.0); // the foot zone
        m_pad = mm(1.2);
        m_padV = mm(report.cellPaddingMm);
        m_body = reportFont(report.bodyPoints);
        m_bold = reportFont(report.bodyPoints, true);
        // One point below the body but not under 7: a body of 10 gives 9, a body of 7.5 gives 7.
        m_headFont = reportFont(std::max(7.0, report.bodyPoints - 1.0), true);
        double total = 0;
        for (const ReportColumn& c : report.columns)
            total += c.weight;
        double x = 0;
        for (const ReportColumn& c : report.columns) {
            // Weights are shares of their sum: 2.2 out of 13.95 on a width of 1000 gives about
            // 158. A sum of zero gives zero widths instead of a division by zero.
            const double w = total > 0 ? m_width * c.weight / total : 0;
            m_colX.push_back(x);
            m_colW.push_back(w);
            x += w;
        }
        m_hasGroups = std::any_of(
            report.columns.begin(), report.columns.end(), [](const ReportColumn& c) { return !c.group.isEmpty(); });
    }

    // Returns the number of pages used. The page count and the height go on from where they stand,
    // so a Pass is run once and then dropped.
    int run()
    {
        beginPage(true);
        const QVector<ReportRow>& rows = m_report.rows;
        for (int i = 0; i < rows.size(); ++i) {
            const double h = rowHeight(rows.at(i));
            double need = h;
            // A group heading never stays alone at the foot of a page.
            if (rows.at(i).style == ReportRow::Style::Section && i + 1 < rows.size())
                need += rowHeight(rows.at(i + 1));
            // With the limit at 1000, m_y at 900, a section of 60 and a next row of 80, 1040 is
            // too much and both move on. A row too tall for a fresh page stays on it, since a
            // further break would just leave that page without rows.
            if (m_y + need > m_bottom && m_rowsOnPage > 0)
                beginPage(false);
            drawRow(rows.at(i), h);
            ++m_rowsOnPage;
        }
        // Pages opened from here on, by the notes, carry no column headings.
        m_tableDone = true;
        if (rows.isEmpty() && !m_report.emptyText.isEmpty()) {
            const QFont f = reportFont(m_report.bodyPoints, false, true);
            const double h = textHeight(f, m_width, m_report.emptyText, Qt::AlignLeft) + 2 * m_padV;
            if (m_painter) {
                m_painter->setFont(f);
                m_painter->setPen(Qt::black);
                m_painter->drawText(
                    QRectF(0, m_y + m_padV, m_width, h), Qt::AlignLeft | Qt::TextWordWrap, m_report.emptyText);
            }
            m_y += h;
        }
        drawNotes();
        return m_page;
    }

private:
    // Millimetres to device dots: at 1200 dots per inch, 8 mm is about 378.
    double mm(double v) const { return v * m_dpi / 25.4; }

    // Measuring and drawing must both ask here with the same font and width; otherwise a text
    // could break into more lines than the height reserved for it.
    static int wrapFlags(const QFontMetricsF& fm, double width, const QString& text)
    {
        // A word wider than its cell (a long name without blanks) is broken anywhere rather than cut.
        // A text that fits whole has no such word.
        if (fm.horizontalAdvance(text) <= width)
            return Qt::TextWordWrap;
        // Compiled once: every cell of every pass comes through here.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
        for (const QString& w : words) {
            if (fm.horizontalAdvance(w) > width)
                return Qt::TextWrapAnywhere;
        }
        return Qt::TextWordWrap;
    }

    // The height of the wrapped text without padding, at least one line of the font even for an
    // empty text, so blank rows keep their height.
    double textHeight(const QFont& font, double width, const QString& text, Qt::Alignment align) const
    {
        QString key;
        // Whatever changes the height must be in the key. The width is written with 17 digits,
        // enough to tell any two doubles apart. The device is not in it, so a cache may serve one
        // device at one resolution.
        if (m_heights) {
            // The report's fonts differ only in size, weight and slant.
            key = QString::number(font.pointSizeF()) + QLatin1Char(font.bold() ? 'b' : 'r')
                + QLatin1Char(font.italic() ? 'i' : 'n') + QString::number(width, 'g', 17) + QLatin1Char('|')
                + QString::number(int(align)) + QLatin1Char('|') + text;
            if (auto it = m_heights->constFind(key); it != m_heights->constEnd())
                return *it;
        }
        const QFontMetricsF fm(font, &m_device);
        double h = fm.height();
        if (!text.isEmpty()) {
            // The huge height leaves the text free to grow downwards, so the rectangle returned
            // has its natural height. The width is kept at 1 or more because padding can use up a
            // very narrow column.
            const QRectF r = fm.boundingRect(
                QRectF(0, 0, std::max(1.0, width), 1e7), int(align) | wrapFlags(fm, width, text), text);
            h = std::max(fm.height(), r.height());
        }
        if (m_heights)
            m_heights->insert(key, h);
        return h;
    }

    // Draws a text inside a padded cell, centred vertically. The clip keeps it from running over
    // its neighbours, and save and restore keep that clip away from later drawing.
    void drawText(const QRectF& cell, const QFont& font, const QString& text, Qt::Alignment align)
    {
        if (!m_painter || text.isEmpty())
            return;
        const QRectF inner = cell.adjusted(m_pad, m_padV, -m_pad, -m_padV);
        const QFontMetricsF fm(font, &m_device);
        m_painter->save();
        m_painter->setClipRect(cell);
        m_painter->setFont(font);
        m_painter->setPen(Qt::black);
        m_painter->drawText(inner, int(align) | Qt::AlignVCenter | wrapFlags(fm, inner.width(), text), text);
        m_painter->restore();
    }

    // An invalid colour draws the frame alone; that is how normal rows pass their fill. The fill
    // goes first so that it does not cover the frame.
    void box(const QRectF& r, const QColor& fill)
    {
        if (!m_painter)
            return;
        m_painter->save();
        if (fill.isValid())
            m_painter->fillRect(r, fill);
        m_painter->setPen(QPen(kGrid, mm(0.2)));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(r);
        m_painter->restore();
    }

    // Narrows the column by the same side padding that drawText takes off; the two must change
    // together.
    double cellHeight(const QFont& font, int column, const QString& text) const
    {
        return textHeight(font, m_colW.at(column) - 2 * m_pad, text, m_report.columns.at(column).align) + 2 * m_padV;
    }

    // Must choose the fonts drawRow uses, including bold for the first cell of a shaded row, or
    // the height would be that of another text.
    double rowHeight(const ReportRow& row) const
    {
        // The extra 1.5 mm is the gap above a section heading, which drawRow leaves blank.
        if (row.style == ReportRow::Style::Section)
            return textHeight(reportFont(m_report.bodyPoints + 1, true),
                       m_width - 2 * m_pad,
                       row.cells.value(0),
                       Qt::AlignLeft)
                + 2 * m_padV + mm(1.5);
        double h = 0;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            const bool bold = row.style == ReportRow::Style::Total || (row.style == ReportRow::Style::Shaded && c == 0);
            // The tallest cell decides. value() gives an empty text past the end, so a row may
            // hold fewer cells than there are columns.
            h = std::max(h, cellHeight(bold ? m_bold : m_body, c, row.cells.value(c)));
        }
        return h;
    }

    // h must be what rowHeight gave for this same row. m_y moves on by it even when nothing is
    // drawn.
    void drawRow(const ReportRow& row, double h)
    {
        if (row.style == ReportRow::Style::Section) {
            const QFont f = reportFont(m_report.bodyPoints + 1, true);
            if (m_painter) {
                const QRectF r(0, m_y + mm(1.5), m_width, h - mm(1.5));
                drawText(r, f, row.cells.value(0), Qt::AlignLeft);
                m_painter->save();
                m_painter->setPen(QPen(Qt::black, mm(0.4)));
                m_painter->drawLine(QPointF(0, m_y + h), QPointF(m_width, m_y + h));
                m_painter->restore();
            }
            m_y += h;
            return;
        }
        QColor fill;
        if (row.style == ReportRow::Style::Shaded)
            fill = kShadedFill;
        else if (row.style == ReportRow::Style::Total)
            fill = kTotalFill;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            const QRectF r(m_colX.at(c), m_y, m_colW.at(c), h);
            // The row's own fill wins; a column's band shows just where the row has none.
            box(r, !fill.isValid() && m_report.columns.at(c).shaded ? kColumnFill : fill);
            const bool bold = row.style == ReportRow::Style::Total || (row.style == ReportRow::Style::Shaded && c == 0);
            drawText(r, bold ? m_bold : m_body, row.cells.value(c), m_report.columns.at(c).align);
        }
        // Drawn after the boxes, so the heavy rule lies over their thin grid line.
        if (row.style == ReportRow::Style::Total && m_painter) {
            m_painter->save();
            m_painter->setPen(QPen(Qt::black, mm(0.4)));
            m_painter->drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
            m_painter->restore();
        }
        m_y += h;
    }

    // The headings have two levels when some column has a group: a band of height gh above the
    // headings of height hh. Without groups gh stays 0 and one level remains.
    void drawHeader()
    {
        const int n = int(m_report.columns.size());
        if (n == 0)
            return;
        double hh = 0;
        for (int c = 0; c < n; ++c)
            hh = std::max(hh, cellHeight(m_headFont, c, m_report.columns.at(c).header));
        double gh = 0;
        if (m_hasGroups) {
            for (int c = 0; c < n; ++c)
                gh = std::max(
                    gh, textHeight(m_headFont, m_width, m_report.columns.at(c).group, Qt::AlignCenter) + 2 * m_padV);
        }
        for (int c = 0; c < n;) {
            const QString group = m_report.columns.at(c).group;
            // A column without a group gets one box over both levels, so its heading leaves no
            // empty box above it.
            if (group.isEmpty()) {
                const QRectF r(m_colX.at(c), m_y, m_colW.at(c), gh + hh);
                box(r, kHeaderFill);
                drawText(r, m_headFont, m_report.columns.at(c).header, m_report.columns.at(c).align);
                ++c;
                continue;
            }
            int end = c;
            double w = 0;
            // Takes in the neighbours with the same group and adds up their widths. In the
            // synopsis, columns 1 to 6 make one band and 7 to 12 the next.
            while (end < n && m_report.columns.at(end).group == group)
                w += m_colW.at(end++);
            const QRectF band(m_colX.at(c), m_y, w, gh);
            box(band, kHeaderFill);
            drawText(band, m_headFont, group, Qt::AlignHCenter);
            for (; c < end; ++c) {
                const QRectF r(m_colX.at(c), m_y + gh, m_colW.at(c), hh);
                box(r, kHeaderFill);
                drawText(r, m_headFont, m_report.columns.at(c).header, m_report.columns.at(c).align);
            }
        }
        m_y += gh + hh;
    }

    // Drawn below m_bottom and without touching m_y, so a measuring pass can leave it out. The
    // page total comes from the constructor, because a painting pass does not yet know how many
    // pages will follow.
    void drawFoot()
    {
        if (!m_painter)
            return;
        const QFont f = reportFont(8);
        const double top = m_bottom + mm(3.0);
        const QRectF r(0, top, m_width, mm(5.0));
        m_painter->save();
        m_painter->setPen(QPen(kGrid, mm(0.2)));
        m_painter->drawLine(QPointF(0, top), QPointF(m_width, top));
        m_painter->setFont(f);
        m_painter->setPen(Qt::black);
        const QString printed = QStringLiteral("Stampato il %1 alle %2")
                                    .arg(shownDate(m_report.printedAt.date()), shownTime(m_report.printedAt.time()));
        m_painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, printed);
        m_painter->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, m_report.title);
        m_painter->drawText(
            r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pagina %1 di %2").arg(m_page).arg(m_totalPages));
        m_painter->restore();
    }

    // Opens a page and leaves m_y just below its headings, where the next row or note goes. The
    // first page gets title, subtitle and legend, later ones a single running head.
    void beginPage(bool first)
    {
        // Painting starts on a page that is already there, so a new one is asked for from the
        // second page on.
        if (!first && m_painter)
            m_device.newPage();
        ++m_page;
        m_y = 0;
        // Tells run() that the page is fresh and can take a row of any height.
        m_rowsOnPage = 0;
        if (first) {
            const QFont t = reportFont(15, true);
            const QFont s = reportFont(11);
            const double th = textHeight(t, m_width, m_report.title, Qt::AlignLeft);
            const double sh
                = m_report.subtitle.isEmpty() ? 0 : textHeight(s, m_width, m_report.subtitle, Qt::AlignLeft);
            if (m_painter) {
                m_painter->setPen(Qt::black);
                m_painter->setFont(t);
                m_painter->drawText(QRectF(0, 0, m_width, th), Qt::AlignLeft | Qt::TextWordWrap, m_report.title);
                m_painter->setFont(s);
                m_painter->drawText(QRectF(0, th, m_width, sh), Qt::AlignLeft | Qt::TextWordWrap, m_report.subtitle);
                if (!m_report.legend.isEmpty()) {
                    // The legend shares the subtitle's line, in the right 40 percent of the width,
                    // and takes its height from it.
                    const QRectF key(m_width * 0.6, th, m_width * 0.4, sh);
                    const QFont lf = reportFont(9);
                    const double lw = QFontMetricsF(lf, &m_device).horizontalAdvance(m_report.legend) + 2 * m_pad;
                    // Placed from the right edge: the text, then the two paddings and 1 mm of gap,
                    // then a swatch 5 mm wide. The 6 mm are that gap and the swatch together.
                    const QRectF swatch(m_width - lw - mm(6), key.top() + mm(0.5), mm(5), sh - mm(1));
                    m_painter->fillRect(swatch, kShadedFill);
                    m_painter->setPen(QPen(kGrid, mm(0.2)));
                    m_painter->drawRect(swatch);
                    m_painter->setPen(Qt::black);
                    m_painter->setFont(lf);
                    m_painter->drawText(key, Qt::AlignRight | Qt::AlignVCenter, m_report.legend);
                }
            }
            m_y = th + sh + mm(3.0);
        } else {
            // A running head names the report on every following page.
            const QFont f = reportFont(9, true);
            const QString head = m_report.subtitle.isEmpty()
                ? m_report.title
                : m_report.title + QStringLiteral(" - ") + m_report.subtitle;
            const double h = textHeight(f, m_width, head, Qt::AlignLeft);
            if (m_painter) {
                m_painter->setPen(Qt::black);
                m_painter->setFont(f);
                m_painter->drawText(QRectF(0, 0, m_width, h), Qt::AlignLeft | Qt::TextWordWrap, head);
            }
            m_y = h + mm(2.0);
        }
        if (!m_tableDone)
            drawHeader();
        drawFoot();
    }

    // Runs after the table and goes on from its m_y, on the same page where there is room.
    void drawNotes()
    {
        if (m_report.notes.isEmpty())
            return;
        m_y += mm(4.0);
        const QFont hf = reportFont(m_report.bodyPoints, true);
        if (!m_report.notesHeading.isEmpty()) {
            const double h = textHeight(hf, m_width, m_report.notesHeading, Qt::AlignLeft);
            // Asks for twice the heading's height, so that the heading is not left at the foot
            // without room for about one line below it.
            if (m_y + h * 2 > m_bottom)
                beginPage(false);
            if (m_painter) {
                m_painter->setFont(hf);
                m_painter->setPen(Qt::black);
                m_painter->drawText(QRectF(0, m_y, m_width, h), Qt::AlignLeft, m_report.notesHeading);
            }
            m_y += h + mm(1.0);
        }
        for (const QString& note : m_report.notes) {
            // Paragraph by paragraph; a long note goes on over the next page.
            for (const QString& line : note.split(QLatin1Char('\n'))) {
                const QFontMetricsF fm(m_body, &m_device);
                // Notes use the full width without side padding, so the flags and the height are
                // both worked out on m_width.
                const int flags = Qt::AlignLeft | wrapFlags(fm, m_width, line);
                const double h = textHeight(m_body, m_width, line, Qt::AlignLeft);
                // A paragraph moves to the next page whole; a note divides between its paragraphs,
                // not inside one.
                if (m_y + h > m_bottom)
                    beginPage(false);
                if (m_painter) {
                    m_painter->setFont(m_body);
                    m_painter->setPen(Qt::black);
                    m_painter->drawText(QRectF(0, m_y, m_width, h), flags, line);
                }
                m_y += h;
            }
            m_y += mm(1.0);
        }
    }

    const Report& m_report;
    QPagedPaintDevice& m_device;
    QPainter* m_painter;
    int m_totalPages;
    HeightCache* m_heights;
    int m_dpi = 72;
    double m_width = 0;
    // The lowest point that rows and notes may reach; the foot lies below it.
    double m_bottom = 0;
    double m_pad = 0;
    double m_padV = 0;
    // Where the next piece goes, counted from the top of the printable area.
    double m_y = 0;
    int m_page = 0;
    int m_rowsOnPage = 0;
    bool m_tableDone = false;
    bool m_hasGroups = false;
    QFont m_body;
    QFont m_bold;
    QFont m_headFont;
    // Left edges and widths in dots, one entry per column of the report and in the same order.
    QVector<double> m_colX;
    QVector<double> m_colW;
};

} // namespace

namespace ReportPainter {

// Has to be set on the device before paint(), because Pass reads its width and height from the
// device's layout. For A4 landscape the margins leave 277 by 192 mm, of which 184 mm in height are
// above the foot zone.
QPageLayout pageLayout(const Report& report)
{
    return QPageLayout(QPageSize(report.paper), report.orientation, QMarginsF(10, 9, 10, 9), QPageLayout::Millimeter);
}

// Returns the number of pages painted. It works on a copy, so the caller's report keeps its own
// size and padding. One cache serves the passes, which is sound because they share the device.
Result<int> paint(const Report& original, QPagedPaintDevice& device)
{
    Report report = original;
    HeightCache heights;
    int pages = Pass(report, device, nullptr, 0, &heights).run();
    if (report.fitPages > 0) {
        // From 10 points with a minimum of 7 this tries 9.5, 9 and so on down to 7. If the report
        // is still too long it is printed on the pages it needs.
        while (pages > report.fitPages && report.bodyPoints - 0.5 >= report.minBodyPoints) {
            report.bodyPoints -= 0.5;
            pages = Pass(report, device, nullptr, 0, &heights).run();
        }
        // Room left on the sheet goes to taller rows, easier to read from a distance.
        while (pages <= report.fitPages && report.cellPaddingMm < 1.6) {
            Report taller = report;
            // Tried on a copy, so the last padding that fitted is kept when the next step spills
            // over. From 0.5 mm it can grow to about 1.6 mm.
            taller.cellPaddingMm += 0.1;
            const int n = Pass(taller, device, nullptr, 0, &heights).run();
            if (n > report.fitPages)
                break;
            report = taller;
            pages = n;
        }
    }
    QPainter painter;
    if (!painter.begin(&device))
        return makeError(ErrorKind::Io, QStringLiteral("La stampa del documento non è possibile."));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Measures again with the settled values, mostly from the cache, and so breaks the pages as
    // counted; pages supplies the total printed at each foot.
    const int painted = Pass(report, device, &painter, pages, &heights).run();
    // Ending can fail after the drawing itself went well, so success is reported after this check.
    if (!painter.end())
        return makeError(ErrorKind::Io, QStringLiteral("La stampa del documento non è riuscita."));
    return painted;
}

Result<Pdf> pdf(const Report& report)
{
    QBuffer made;
    made.open(QIODevice::WriteOnly);
    Pdf out;
    {
        // The inner block ends the writer's life before the bytes are taken, so nothing can write
        // to the buffer afterwards.
        QPdfWriter writer(&made);
        // Comes before paint(), which measures against this layout.
        writer.setPageLayout(pageLayout(report));
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Brivo"));
        auto r = paint(report, writer);
        if (!r)
            return r.error();
        out.pages = r.value();
    }
    out.bytes = made.data();
    return out;
}

// Returns the number of pages written. The target is checked before anything is opened, and
// QSaveFile collects the data beside it, so a file already there stays as it was until the commit.
Result<int> writePdf(const Report& report, const QString& path)
{
    if (const QString why = OutputTarget::refusal(path); !why.isEmpty())
        return makeError(ErrorKind::Refused, why);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path)),
            file.errorString());
    // The PDF writer takes a short write for a whole one: the document is made in memory and
    // written out by a writer that notices.
    auto made = pdf(report);
    if (!made) {
        // The report could not be made: the temporary file is given up and the target left
        // untouched.
        file.cancelWriting();
        return made.error();
    }
    // The commit is tried after a complete write, so a partial document does not replace the
    // target. The message comes from SavedFile, with the file's own error as the cause.
    if (!SavedFile::write(file, made.value().bytes) || !SavedFile::commit(file))
        return makeError(ErrorKind::Io,
            SavedFile::failure(
                file, path, QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path))),
            file.errorString());
    return made.value().pages;
}

} // namespace ReportPainter
