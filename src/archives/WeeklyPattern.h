#pragma once

#include <QString>
#include <QStringList>

// A worker's weekly pattern: fourteen fields, wd01..wd07 for organisation A and wd101..wd107 for
// organisation B (Monday = 1 .. Sunday = 7), each holding the text of one row of Support().service.

// The row of Support().service (1..10) that a stored pattern text names: both sides trimmed, case
// ignored, equal in full. 1 (no fixed shift) for an empty text or one that names no row.
int serviceRow(const QString& stored);

namespace WeeklyPattern {
// Field name of one weekday (1..7) of one organisation (0 = A, 1 = B): "wd03", "wd105".
QString field(int organisation, int weekday);
// The fourteen fields: A Monday..Sunday, then B Monday..Sunday.
const QStringList& fields();
} // namespace WeeklyPattern
