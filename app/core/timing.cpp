#include "timing.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> g_scale{1.0};
}

void Timing::setScale(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

double Timing::scale()
{
    return g_scale;
}

Timing::Ms Timing::scaled(Ms nominal)
{
    if (nominal.count() <= 0)
        return nominal;
    const double s = g_scale;
    if (s == 1.0)
        return nominal;
    const auto ms = static_cast<long long>(std::llround(double(nominal.count()) * s));
    return Ms(ms < 1 ? 1 : ms);
}
