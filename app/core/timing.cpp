/*
 * Multiplies nominal durations by one of two independent process-wide factors, atomic so that
 * threads can set and read them without a lock.
 */
#include "timing.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> g_scale{1.0};
std::atomic<double> g_readinessScale{1.0};

Timing::Ms scaledBy(Timing::Ms nominal, double s)
{
    // Zero and negative durations stay as they are, so the 1 ms floor below never lengthens them.
    if (nominal.count() <= 0 || s == 1.0)
        return nominal;
    const auto ms = static_cast<long long>(std::llround(double(nominal.count()) * s));
    // 5 ms at 0.01 rounds to 0 and becomes 1.
    return Timing::Ms(ms < 1 ? 1 : ms);
}
} // namespace

void Timing::setScale(double factor)
{
    // Zero, a negative factor or NaN resets the scale to 1.0.
    g_scale = factor > 0 ? factor : 1.0;
}

double Timing::scale()
{
    return g_scale;
}

void Timing::setReadinessScale(double factor)
{
    g_readinessScale = factor > 0 ? factor : 1.0;
}

double Timing::readinessScale()
{
    return g_readinessScale;
}

Timing::Ms Timing::scaled(Ms nominal)
{
    return scaledBy(nominal, g_scale);
}

Timing::Ms Timing::forReadiness(Ms nominal)
{
    return scaledBy(nominal, g_readinessScale);
}
