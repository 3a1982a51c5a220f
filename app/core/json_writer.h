#pragma once
// The JSON writer behind JsonUtil::dump and the link's request frames.
//
// It writes exactly what nlohmann's compact dump writes with invalid UTF-8
// replaced (keys in their order, the same escapes, the same number forms),
// without the serializer that dump() sets up at each call: objects, arrays,
// whole numbers and well-formed strings are written here, floats through
// nlohmann's own number formatting, and a string with invalid UTF-8 through
// nlohmann's serializer.

#include "core/json.h"

#include <string>

namespace JsonWriter {

void append(std::string& out, const Json& value);
// One JSON string, quoted and escaped.
void appendString(std::string& out, std::string_view utf8);

} // namespace JsonWriter
