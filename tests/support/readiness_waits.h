#pragma once
// Tests keep the program's waits on readiness (Timing::forReadiness: a
// socket opening, a helper, a service's answer) at their full length, which
// a busy machine needs. A test about such a wait (an opening that never
// completes, a keychain or service that never answers) holds one of these:
// those waits are then shortened by the test scale, or by `factor`, for its
// lifetime.

#include "core/timing.h"

class ShortReadinessWaits {
public:
    explicit ShortReadinessWaits(double factor = 0) : m_before(Timing::readinessScale())
    {
        Timing::setReadinessScale(factor > 0 ? factor : Timing::scale());
    }
    ~ShortReadinessWaits() { Timing::setReadinessScale(m_before); }
    ShortReadinessWaits(const ShortReadinessWaits&) = delete;
    ShortReadinessWaits& operator=(const ShortReadinessWaits&) = delete;

private:
    double m_before;
};
