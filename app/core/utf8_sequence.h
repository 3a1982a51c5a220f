#pragma once
// The length of one well-formed UTF-8 sequence (no overlong form, no
// surrogate, nothing past U+10FFFF), shared by the JSON reader and writer.

#include <cstdint>

namespace Utf8 {

// The bytes of the sequence that starts at `p` (its lead byte is 0x80 or
// above), or 0 when it is not well formed or is cut by `end`.
inline int sequenceLength(const char* p, const char* end)
{
    const auto lead = uint8_t(*p);
    int follow = 0;
    uint8_t low = 0x80, high = 0xBF; // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p <= follow)
        return 0;
    for (int i = 1; i <= follow; ++i) {
        const auto b = uint8_t(p[i]);
        if (b < low || b > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return follow + 1;
}

} // namespace Utf8
