#pragma once

#include "reports/Report.h"
#include "archives/ShiftTimes.h"
#include "roster/WorkerShifts.h"

#include <QDateTime>
#include <QString>

namespace ReportLayouts {

// r02_turnista, "Turni del Turnista": one worker's shifts of a month or a year, a row each (date,
// weekday, organisation, shift, times, holiday, note), holidays shaded, a heading per month over a
// year, and the counts by part of the day at the foot.
Report workerShifts(const WorkerShifts::Listing& listing, const ShiftTimes& times, const QDateTime& printedAt);

// "Aprile 2026" or "Anno 2026".
QString listingPeriod(int year, int month);
// "12 turni: 4 di mattino, 5 di pomeriggio, 3 di notte; 4 in giorni festivi".
QString listingSummary(const QVector<WorkerShifts::Shift>& shifts);
// "08:00-14:00" for the slot's times of that organisation.
QString shiftHours(const WorkerShifts::Shift& shift, const ShiftTimes& times);

} // namespace ReportLayouts
