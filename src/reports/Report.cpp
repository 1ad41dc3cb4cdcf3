/*
 * Flattens a report into its non-empty texts: headings, column headings, cells, legend, then
 * notes.
 */
#include "reports/Report.h"

QStringList Report::texts() const
{
    QStringList t { title, subtitle };
    for (const ReportColumn& c : columns)
        t << c.group << c.header;
    for (const ReportRow& r : rows)
        t << r.cells;
    t << legend << notesHeading << notes;
    t.removeAll(QString());
    return t;
}
