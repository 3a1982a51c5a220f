#include "clock.h"

#include <chrono>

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
    return QDateTime::currentDateTime();
}

void Clock::setNowSource(std::function<QDateTime()> source)
{
    nowSource() = std::move(source);
}
