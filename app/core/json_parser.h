#pragma once
// The JSON reader behind JsonUtil::parse (use that, not this).
//
// It builds the same ordered_json values as nlohmann's own parser (the same
// kinds of number, keys in text order, a repeated key keeping its first
// place and its last value, a UTF-8 byte order mark skipped) and refuses
// the same texts, at several times its speed: one pass over the bytes,
// strings copied in runs, numbers read with std::from_chars, containers
// filled in place. Nesting deeper than JsonLimits::kMaxDepth is refused
// where it starts, and repeated keys are found in linear time, so that no
// text of the size limit can exhaust the stack or take quadratic time.

#include "core/json.h"

#include <string_view>

namespace JsonParser {

// Throws JsonUtil::ParseError, with the byte offset of the fault.
Json parse(std::string_view utf8);

} // namespace JsonParser
