#pragma once
// Strict reads of one member value of a wire record (the quotes, their lines
// and the templates). The caller has already turned an absent or null member
// into its default; a value of the wrong kind throws ReplyShape::Error, which
// fails the whole record's read.
//
// Each read takes a Json value (a record the application holds) or a
// JsonElement (straight from the daemon's reply, with no tree built), with
// the same refusals and the same failure texts.

#include "core/json.h"
#include "core/json_document.h"
#include "core/models/reply_shape.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <limits>

namespace WireRead {

// Unix seconds whose milliseconds still fit a qint64, so that every date
// derived from them is defined.
constexpr qint64 kMaxUnixSeconds = std::numeric_limits<qint64>::max() / 1000;

[[noreturn]] void fail(std::string_view key, const char* expected, const Json& value);
[[noreturn]] void fail(std::string_view key, const char* expected, const JsonElement& value);

// A JSON string.
QString text(const Json& value, std::string_view key);
QString text(const JsonElement& value, std::string_view key);
// A JSON string of a small vocabulary (a status, a kind, a category): the
// same as text(), but the records of a reply share one copy of each word
// instead of allocating it for every record.
QString word(const Json& value, std::string_view key);
QString word(const JsonElement& value, std::string_view key);
// The elements of a list of a small vocabulary (a contact's tags) as
// ReplyShape::elementsAsText reads them, each text a shared word as word()
// gives it. `list` must be a list.
QStringList words(const Json& list);
QStringList words(const JsonElement& list);
// Any JSON number; an integer reads as the same number.
double number(const Json& value, std::string_view key);
double number(const JsonElement& value, std::string_view key);
// Any JSON number within [min, max] once truncated toward zero; a number
// outside that range fails instead of being cut down.
qint64 integer(const Json& value, std::string_view key, qint64 min, qint64 max);
qint64 integer(const JsonElement& value, std::string_view key, qint64 min, qint64 max);
// Any JSON number with no fractional part within [min, max] (12.0 is 12;
// 12.5 fails), for the records that refuse a truncated integer.
qint64 wholeInteger(const Json& value, std::string_view key, qint64 min, qint64 max);
qint64 wholeInteger(const JsonElement& value, std::string_view key, qint64 min, qint64 max);
// A Unix-seconds member.
template <class Value>
qint64 unixSeconds(const Value& value, std::string_view key)
{
    return integer(value, key, -kMaxUnixSeconds, kMaxUnixSeconds);
}
// A member of C++ type int.
template <class Value>
int smallInteger(const Value& value, std::string_view key)
{
    return int(
        integer(value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The kinds a record's reader asks of a member value.
inline bool isArray(const Json& value)
{
    return value.is_array();
}
inline bool isArray(const JsonElement& value)
{
    return value.is_array();
}
inline bool isObject(const Json& value)
{
    return value.is_object();
}
inline bool isObject(const JsonElement& value)
{
    return value.is_object();
}
// The elements of a list value (checked with isArray first).
inline const Json& elements(const Json& list)
{
    return list;
}
inline simdjson::dom::array elements(const JsonElement& list)
{
    return list.get_array().value_unsafe();
}
inline size_t sizeOf(const Json& list)
{
    return list.size();
}
inline size_t sizeOf(const JsonElement& list)
{
    return elements(list).size();
}
// A record of type T from either form (T::fromJson, T::fromElement).
template <class T>
T record(const Json& value)
{
    return T::fromJson(value);
}
template <class T>
T record(const JsonElement& value)
{
    return T::fromElement(value);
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

template <class Read>
void forEachMember(const JsonElement& object, const char* what, const std::string_view* keys,
                   int count, Read&& read)
{
    simdjson::dom::object members;
    if (object.get_object().get(members) != simdjson::SUCCESS)
        fail(what, "objet", object);
    // As in the tree: a key given twice is read once, at its first place and
    // its last value (a list member read twice would be appended twice, a
    // wrong first value refuse a record the tree reads).
    struct Member {
        int index;
        std::string_view key;
        JsonElement value;
    };
    QVarLengthArray<Member, 32> named;
    QVarLengthArray<int, 32> placeOf(count, -1);
    int hint = 0;
    for (const simdjson::dom::key_value_pair member : members) {
        const int index = keyIndex(member.key, keys, count, hint);
        if (index < 0)
            continue;
        if (placeOf[index] < 0) {
            placeOf[index] = int(named.size());
            named.append({index, member.key, member.value});
        } else {
            named[placeOf[index]].value = member.value;
        }
    }
    for (const Member& member : named)
        if (!member.value.is_null()) // null is absent
            read(member.index, member.key, member.value);
}

} // namespace WireRead

namespace ReplyShape {

// ReplyShape's reads straight from a reply's document (declared here, with
// simdjson's types complete, so that no caller of the Json reads weighs a
// conversion to an incomplete type):
// the same defaults, refusals and failure texts. A member given twice is
// read at its last value, as in the tree.
JsonElement result(const JsonElement& reply);
QString text(const JsonElement& object, const char* key, const QString& fallback = {});
std::optional<qint64> integer(const JsonElement& object, const char* key);
bool boolean(const JsonElement& object, const char* key, bool fallback = false);
JsonElement list(const JsonElement& object, const char* key);
QString asText(const JsonElement& value);
QStringList elementsAsText(const JsonElement& list);

} // namespace ReplyShape
