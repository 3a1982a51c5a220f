#pragma once
// The one JSON type of the application. ordered_json keeps keys in the order
// they were written, which the daemon frames rely on (QJsonObject sorts keys).
//
// JSON from outside (daemon frames, service replies, kept values) is read
// with simdjson only: as a tree through JsonUtil::parse, or as simdjson's own
// document (core/json_document.h) for the records read straight from it.
// nlohmann copies and dumps values recursively, so a deeply nested text
// could overflow the stack later: the depth limit holds for both.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace JsonLimits {
// Deepest nesting of arrays and objects read from outside; every message of
// the daemon and the services stays far shallower.
inline constexpr int kMaxDepth = 64;
// Largest JSON text read whole from outside (a daemon message, an HTTP body),
// in UTF-8 bytes: above the largest attachment a message carries.
inline constexpr qsizetype kMaxMessageBytes = qsizetype(16) * 1024 * 1024;
} // namespace JsonLimits

inline std::string toStd(const QString& s)
{
    return s.toStdString();
}

inline QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// Appends `text` in UTF-8, with no temporary when it is ASCII (method names,
// request ids).
inline void appendUtf8(std::string& out, QStringView text)
{
    const qsizetype start = qsizetype(out.size());
    out.resize(out.size() + size_t(text.size()));
    char* at = out.data() + start;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(size_t(start));
            const QByteArray utf8 = text.toUtf8();
            out.append(utf8.constData(), size_t(utf8.size()));
            return;
        }
        *at++ = char(c.unicode());
    }
}

namespace JsonUtil {

// Malformed, too large or too deeply nested outside JSON.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses outside JSON into a tree (JsonUtil::Document::parse, then
// JsonUtil::toJson): what it refuses is said in core/json_document.h. A
// text over JsonLimits::kMaxMessageBytes or nested deeper than
// JsonLimits::kMaxDepth is refused before anything is built. Throws
// ParseError.
Json parse(std::string_view utf8);
Json parse(const QByteArray& utf8);
Json parse(const QString& text);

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

// Compact dump that never throws on invalid UTF-8 (replaced by U+FFFD): the
// text of value.dump(-1, ' ', false, Json::error_handler_t::replace).
QString dump(const Json& value);
std::string dumpUtf8(const Json& value);

} // namespace JsonUtil
