#pragma once

#include "common/Result.h"
#include "reports/Report.h"

#include <QByteArray>
#include <QPageLayout>

class QPagedPaintDevice;

// Paints a report on a paged device whose page layout the caller has set (A4 in the report's
// orientation by pageLayout(); a preview may have changed it since). Returns the number of pages,
// or an Io error when the device cannot be painted on.
namespace ReportPainter {
QPageLayout pageLayout(const Report& report);
Result<int> paint(const Report& report, QPagedPaintDevice& device);
struct Pdf
{
    QByteArray bytes;
    int pages = 0;
};
// The report as a PDF document in memory.
Result<Pdf> pdf(const Report& report);
// Writes the report to a PDF file, replacing the file only when the whole document was written.
Result<int> writePdf(const Report& report, const QString& path);
} // namespace ReportPainter
