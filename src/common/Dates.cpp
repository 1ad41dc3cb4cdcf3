#include "common/Dates.h"

#include <QLocale>

const WorkingEnvironment& workingEnvironment()
{
    static const WorkingEnvironment env;
    return env;
}

QString shownDate(const QDate& date)
{
    return date.isValid() ? date.toString(workingEnvironment().dateFormat) : QString();
}

QString shownTime(const QTime& time)
{
    // The C locale's AM and PM whatever the system's language, as the session prints them.
    return time.isValid() ? QLocale::c().toString(time, workingEnvironment().timeFormat) : QString();
}

QString shownStamp(const QDateTime& stamp)
{
    return stamp.isValid() ? QLocale::c().toString(stamp, workingEnvironment().dateTimeFormat) : QString();
}

QString shownStamp(const QDate& date, const QTime& time)
{
    // The format names no zone: the same text from a date-time that needs no conversion.
    return shownStamp(QDateTime(date, time, Qt::UTC));
}
