#pragma once
// Every duration the application waits for (heartbeat, time-outs, splash,
// retries ...) is a named constant passed through Timing::scaled() or
// Timing::forReadiness(), so that tests can shorten them with one factor
// instead of sleeping for them.
//
// Two kinds of duration, two factors:
// - what the program does at a time of its own choosing (a heartbeat, a
//   retry pause, a splash, an animation): scaled(), shortened by scale();
// - how long it gives something outside to become ready or to answer (a
//   socket opening, a helper process, a request to the daemon or to a
//   service), which a busy machine stretches however short the test:
//   forReadiness(), shortened by readinessScale(), which tests leave at 1
//   unless that wait is what they check.

#include <chrono>

namespace Timing {

using Ms = std::chrono::milliseconds;

// 1.0 in the application; tests set e.g. 0.01 to run 25 s in 250 ms.
void setScale(double factor);
double scale();

// 1.0 in the application and, by default, in tests.
void setReadinessScale(double factor);
double readinessScale();

// The duration to really wait for a nominal one (at least 1 ms unless zero).
Ms scaled(Ms nominal);
// Likewise for a wait on something outside becoming ready.
Ms forReadiness(Ms nominal);

template <class Rep, class Period>
Ms scaled(std::chrono::duration<Rep, Period> nominal)
{
    return scaled(std::chrono::duration_cast<Ms>(nominal));
}

template <class Rep, class Period>
Ms forReadiness(std::chrono::duration<Rep, Period> nominal)
{
    return forReadiness(std::chrono::duration_cast<Ms>(nominal));
}

} // namespace Timing
