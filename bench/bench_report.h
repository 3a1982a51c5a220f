#pragma once
// How every benchmark prints a figure: beside its floor (the bare operation
// that the project cannot beat, measured in the same run with the same
// method), with the ratio between them and the targets it is held to.

#include "median.h"

#include <cstdio>

namespace Bench {

struct Row {
    const char* what;
    double value;
    const char* unit;
    const char* floorWhat;
    double floor;
    double ratioTarget = 0; // value / floor at most this; 0: none
    double valueTarget = 0; // value at most this; 0: none
};

inline void print(const Row& r)
{
    const double ratio = r.floor > 0 ? r.value / r.floor : 0;
    bool ok = true;
    std::printf("  %s: %.3f %s", r.what, r.value, r.unit);
    if (r.valueTarget > 0) {
        std::printf(" (target <= %g %s)", r.valueTarget, r.unit);
        ok = ok && r.value <= r.valueTarget;
    }
    std::printf("\n      floor, %s: %.3f %s; ratio %.2f", r.floorWhat, r.floor, r.unit, ratio);
    if (r.ratioTarget > 0) {
        std::printf(" (target <= %g)", r.ratioTarget);
        ok = ok && ratio <= r.ratioTarget;
    }
    std::printf(" %s\n", r.ratioTarget > 0 || r.valueTarget > 0 ? (ok ? "ok" : "MISSED") : "");
}

} // namespace Bench
