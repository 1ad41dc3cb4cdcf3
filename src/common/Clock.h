#pragma once

#include <QDateTime>

#include <functional>

// "Today" and "now" for every rule; tests set a fixed moment.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& moment); // invalid moment: back to the system clock
    // With TZ unset the C library reads the system's zone file again at every local time it
    // converts; naming that file in TZ makes it read once. Call at start, before any thread.
    static void readZoneOnce();
};
