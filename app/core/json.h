#pragma once
// The one JSON type of the application. ordered_json keeps keys in the order
// they were written, which the daemon frames rely on (QJsonObject sorts keys).

#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& s)
{
    return s.toStdString();
}

inline QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

namespace JsonUtil {

// A text member, or `fallback` when the key is absent, null or not text.
inline QString textOr(const Json& obj, const char* key, const QString& fallback = {})
{
    if (!obj.is_object())
        return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return fallback;
    return fromStd(it->get<std::string>());
}

// Compact dump that never throws on invalid UTF-8 (replaced by U+FFFD).
inline QString dump(const Json& value)
{
    return fromStd(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace JsonUtil
