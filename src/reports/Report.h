#pragma once

#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVector>

// A report laid out once as data: headings, one table, notes after it. The painter turns it into
// pages on any paged device (a PDF file, a printer, the preview), with the column headings repeated
// on every page and the print date and page number at the foot of each.
struct ReportColumn
{
    ReportColumn(QString header_ = {}, double weight_ = 1.0, Qt::Alignment align_ = Qt::AlignLeft, QString group_ = {})
        : header(std::move(header_))
        , weight(weight_)
        , align(align_)
        , group(std::move(group_))
    {
    }
    QString header;
    double weight = 1.0; // share of the table width
    Qt::Alignment align = Qt::AlignLeft;
    QString group; // a heading above consecutive columns that share it
    bool shaded = false; // a light band down the column (the weekends and holidays of a month)
};

struct ReportRow
{
    enum class Style {
        Normal,
        Shaded, // a marked row (holidays): grey band, first cell in bold
        Section, // one cell across the table, starting a group of rows
        Total, // bold, on a light band under a rule
    };
    ReportRow(QStringList cells_ = {}, Style style_ = Style::Normal)
        : cells(std::move(cells_))
        , style(style_)
    {
    }
    QStringList cells;
    Style style = Style::Normal;
};

struct Report
{
    QString name; // the layout's name
    QString title; // first heading
    QString subtitle; // second heading
    QString fileStem; // the name a file of it is proposed under, without its ending; the title when empty
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QVector<ReportColumn> columns;
    QVector<ReportRow> rows;
    QString emptyText = QStringLiteral("Nessun dato da stampare.");
    QString notesHeading;
    QStringList notes; // paragraphs after the table
    QDateTime printedAt;
    double bodyPoints = 10.0;
    double cellPaddingMm = 1.0; // above and below the text of a cell
    QString legend; // a short key, at the right of the headings
    // When above 0, the body text shrinks (not below minBodyPoints) until the report fits this many pages.
    int fitPages = 0;
    double minBodyPoints = 7.0;

    // Every text the report prints, headings first, for checks and the command line.
    QStringList texts() const;
};
