#pragma once
// Every duration the application waits for (heartbeat, time-outs, splash,
// retries ...) is a named constant passed through Timing::scaled(), so that
// tests can shorten them all with one factor instead of sleeping for them.

#include <chrono>

namespace Timing {

using Ms = std::chrono::milliseconds;

// 1.0 in the application; tests set e.g. 0.01 to run 25 s in 250 ms.
void setScale(double factor);
double scale();

// The duration to really wait for a nominal one (at least 1 ms unless zero).
Ms scaled(Ms nominal);

template <class Rep, class Period>
Ms scaled(std::chrono::duration<Rep, Period> nominal)
{
    return scaled(std::chrono::duration_cast<Ms>(nominal));
}

} // namespace Timing
