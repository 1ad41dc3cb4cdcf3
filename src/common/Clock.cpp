#include "common/Clock.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace {
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now()
{
    const QDateTime& f = fixedMoment();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) { fixedMoment() = moment; }

void Clock::readZoneOnce()
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The same zone, the file read only once; Qt takes this value for the system's own zone too.
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}
