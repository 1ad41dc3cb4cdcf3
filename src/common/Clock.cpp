/*
 * Supplies the current moment, which a valid fixed moment overrides; the initial invalid QDateTime
 * selects the system clock.
 */
#include "common/Clock.h"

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
