#pragma once
// The application's clocks, replaceable by tests.

#include <QDateTime>
#include <QtGlobal>
#include <functional>

namespace Clock {

// Wall-clock time in microseconds since the Unix epoch (std::chrono, since
// QDateTime stops at milliseconds).
qint64 wallMicros();
void setWallMicrosSource(std::function<qint64()> source); // nullptr: the real clock

// The current local date and time, in the system's time zone (held as a
// zone, so that the dates converted beside it look no zone up).
QDateTime now();
void setNowSource(std::function<QDateTime()> source); // nullptr: the real clock

} // namespace Clock
