#pragma once

#include <QDateTime>
#include <QString>

// The settings every form of the session works under. Fixed for the whole session.
struct WorkingEnvironment
{
    QString dateFormat = QStringLiteral("dd-MM-yyyy"); // four-digit years, day first
    QString timeFormat = QStringLiteral("hh:mm:ss AP"); // 12-hour clock
    QString dateTimeFormat = QStringLiteral("dd-MM-yyyy hh:mm:ss AP");
    int decimals = 4; // computed numbers show at least four decimals
    bool deletedHidden = true; // rows marked deleted are never seen (the cursors' rule)
    bool exactComparison = false; // "=" on texts compares as far as the right-hand text reaches
    bool nearSeek = false;
};
const WorkingEnvironment& workingEnvironment();

// Dates, times and stamps as every form, list, report and command shows them: the session's
// formats above (05-03-2011, 09:30:00 AM). Empty for an invalid value.
QString shownDate(const QDate& date);
QString shownTime(const QTime& time);
QString shownStamp(const QDateTime& stamp);
// The same for a stamp kept as its date and its time: no time-zone work, which a local date-time
// would do (and the C library's re-reading of the zone file with it) for every row of a list.
QString shownStamp(const QDate& date, const QTime& time);

// A stored stamp "yyyy-MM-ddTHH:mm:ss" read field by field, with no look-up of the time zone (a
// parse through QDateTime asks the C library for the zone, which re-reads it at every call when TZ
// is unset). False when the text is not a valid stamp of exactly that form.
bool readStoredStamp(QStringView text, QDate& date, QTime& time);
