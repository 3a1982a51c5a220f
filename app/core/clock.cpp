#include "clock.h"

#include <QTimeZone>

#include <chrono>
#include <mutex>

namespace {
std::function<qint64()>& microsSource()
{
    static std::function<qint64()> f;
    return f;
}
std::function<QDateTime()>& nowSource()
{
    static std::function<QDateTime()> f;
    return f;
}
// The system's time zone, looked up again once a minute (a change of zone
// is followed within that): a local time's zone is looked up on every
// conversion, which reads the system's zone files each time, and a list of
// 10,000 contacts converts each follow-up date.
QTimeZone systemZone()
{
    using namespace std::chrono;
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    static QTimeZone zone;
    static steady_clock::time_point lookedUp;
    const steady_clock::time_point now = steady_clock::now();
    if (!zone.isValid() || now - lookedUp >= minutes(1)) {
        zone = QTimeZone::systemTimeZone();
        lookedUp = now;
    }
    return zone;
}
} // namespace

qint64 Clock::wallMicros()
{
    if (microsSource())
        return microsSource()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::setWallMicrosSource(std::function<qint64()> source)
{
    microsSource() = std::move(source);
}

QDateTime Clock::now()
{
    if (nowSource())
        return nowSource()();
    const QTimeZone zone = systemZone();
    if (!zone.isValid())
        return QDateTime::currentDateTime();
    return QDateTime::currentDateTimeUtc().toTimeZone(zone);
}

void Clock::setNowSource(std::function<QDateTime()> source)
{
    nowSource() = std::move(source);
}
