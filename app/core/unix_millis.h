#pragma once
// A time in Unix milliseconds split into whole seconds (rounded down, also
// before 1970) and the milliseconds past them, so that it can be compared
// with a record's Unix seconds without forming seconds × 1000, which may not
// fit for dates at the ends of the range a record may hold.

#include <QtGlobal>

struct UnixMillis {
    qint64 seconds = 0;
    qint64 millis = 0; // 0 to 999

    static UnixMillis of(qint64 ms)
    {
        UnixMillis t{ms / 1000, ms % 1000};
        if (t.millis < 0) {
            --t.seconds;
            t.millis += 1000;
        }
        return t;
    }
};
