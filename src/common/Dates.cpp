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

bool readStoredStamp(QStringView text, QDate& date, QTime& time)
{
    if (text.size() != 19)
        return false;
    // Digits everywhere but at the separators of "yyyy-MM-ddTHH:mm:ss".
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const QChar c = text.at(i);
        if (shape[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(shape[i]))
            return false;
    }
    const auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (text.at(i).unicode() - '0');
        return n;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s))
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, s);
    return true;
}
