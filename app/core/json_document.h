#pragma once
// Outside JSON as read: simdjson's DOM of one text, whose values the records
// are read from on demand (WireRead, ReplyShape), with no tree built beside
// it. JsonUtil::parse gives the same text as a Json tree, for the values the
// application keeps and edits.
//
// Limits: a text over JsonLimits::kMaxMessageBytes is refused before it is
// read, nesting deeper than JsonLimits::kMaxDepth by simdjson's own depth
// setting. Besides what simdjson refuses (damaged or cut texts, invalid
// UTF-8, unescaped control characters, lone surrogates, whole numbers
// beyond 64 bits, numbers too large for a double), nothing is refused: a
// UTF-8 byte order mark is skipped, a repeated key keeps its first place and
// its last value (in the tree, and in the readers of a record:
// WireRead::forEachMember).

#include "core/json.h"
#include "core/json_element.h"

#include <simdjson.h>

#include <optional>
#include <string_view>

namespace JsonUtil {

// The tree of a value: the same kinds as nlohmann's reader gives (a whole
// number not negative is unsigned), keys in text order. Throws ParseError
// when it nests deeper than JsonLimits::kMaxDepth: simdjson's depth setting
// does not count an empty innermost container, this count is exact.
Json toJson(const JsonElement& value);
// The same, for an object, with `key` left out (none when empty; the value
// as it is when it is no object).
Json toJsonWithout(const JsonElement& object, std::string_view key);

// An empty object and an empty list, for members that are absent.
const JsonElement& emptyObjectElement();
const JsonElement& emptyListElement();

// nlohmann's name of the kind of a value ("null", "boolean", "number",
// "string", "array", "object"), for the failure texts.
const char* kindName(const JsonElement& value);

// The UTF-8 of a text value (valid while its document lives), or nullopt.
inline std::optional<std::string_view> textOf(const JsonElement& value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

inline QString qstring(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace JsonUtil
