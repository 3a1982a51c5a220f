#pragma once
// Strict reads of one member value of a wire record (the quotes, their lines
// and the templates). The caller has already turned an absent or null member
// into its default; a value of the wrong kind throws ReplyShape::Error, which
// fails the whole record's read.

#include "core/json.h"
#include "core/models/reply_shape.h"

#include <QString>
#include <limits>

namespace WireRead {

// Unix seconds whose milliseconds still fit a qint64, so that every date
// derived from them is defined.
constexpr qint64 kMaxUnixSeconds = std::numeric_limits<qint64>::max() / 1000;

[[noreturn]] void fail(std::string_view key, const char* expected, const Json& value);

// A JSON string.
QString text(const Json& value, std::string_view key);
// Any JSON number; an integer reads as the same number.
double number(const Json& value, std::string_view key);
// Any JSON number within [min, max] once truncated toward zero; a number
// outside that range fails instead of being cut down.
qint64 integer(const Json& value, std::string_view key, qint64 min, qint64 max);
// Any JSON number with no fractional part within [min, max] (12.0 is 12;
// 12.5 fails), for the records that refuse a truncated integer.
qint64 wholeInteger(const Json& value, std::string_view key, qint64 min, qint64 max);
// A Unix-seconds member.
inline qint64 unixSeconds(const Json& value, std::string_view key)
{
    return integer(value, key, -kMaxUnixSeconds, kMaxUnixSeconds);
}
// A member of C++ type int.
inline int smallInteger(const Json& value, std::string_view key)
{
    return int(
        integer(value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The index in `keys` of `key`, looked for from `hint` on (records arrive
// with their keys in the order of the table, so the hint is usually right),
// or -1. `hint` moves past the key found.
int keyIndex(std::string_view key, const std::string_view* keys, int count, int& hint);

// One pass over a record's members: `read(index, key, value)` for each
// member named in `keys` whose value is not null (null is absent: the field
// keeps its default). Keys the record does not name are ignored; `object`
// must be a JSON object (`what` names it in the failure).
template <class Read>
void forEachMember(const Json& object, const char* what, const std::string_view* keys, int count,
                   Read&& read)
{
    if (!object.is_object())
        fail(what, "objet", object);
    int hint = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().is_null())
            continue;
        const std::string_view key = it.key();
        if (const int index = keyIndex(key, keys, count, hint); index >= 0)
            read(index, key, it.value());
    }
}

} // namespace WireRead
