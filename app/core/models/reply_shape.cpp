/*
 * Reads typed members out of a daemon reply, for two JSON forms: the Json tree and the simdjson
 * element. Each typed reader first asks member(), which folds absent and null into one "nothing"
 * answer, then checks the kind and either converts the value or throws through wrongType. The Json
 * readers of objects and lists return references into the reply, or to shared empty values; the
 * element readers return light handles into the parsed document. In both cases the reply must
 * outlive what was read from it.
 */
#include "reply_shape.h"

#include "core/json_document.h"
#include "core/models/wire_read.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <limits>

namespace {

// A static value, because result() returns a reference and a temporary would be gone by then.
const Json& emptyObject()
{
    static const Json value = Json::object();
    return value;
}

const Json& emptyList()
{
    static const Json value = Json::array();
    return value;
}

// Builds texts such as: "result" is array, expected object.
[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value)
{
    throw ReplyShape::Error(std::string("\"") + key + "\" is " + value.type_name() + ", expected " +
                            expected);
}

// Member of an object, or nullptr when absent or null.
const Json* member(const Json& object, const char* key)
{
    // Checked first, since find() on a Json that is not an object just reports the end and would
    // pass for an absent member.
    if (!object.is_object())
        wrongType("(container)", "object", object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object`, so it holds only while that object lives and the member is not
    // removed.
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected, const JsonElement& value)
{
    throw ReplyShape::Error(std::string("\"") + key + "\" is " + JsonUtil::kindName(value) +
                            ", expected " + expected);
}

// The last value of `key`, or nullopt when absent or null.
std::optional<JsonElement> member(const JsonElement& object, const char* key)
{
    simdjson::dom::object members;
    if (object.get_object().get(members) != simdjson::SUCCESS)
        wrongType("(container)", "object", object);
    const std::string_view wanted(key);
    std::optional<JsonElement> found;
    // No early exit: with a repeated key the last value decides. The null test comes after the
    // loop, so {"a":1,"a":null} counts as absent.
    for (const simdjson::dom::key_value_pair m : members)
        if (m.key == wanted)
            found = m.value;
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

} // namespace

const Json& ReplyShape::result(const Json& reply)
{
    const Json* value = member(reply, "result");
    if (!value)
        return emptyObject();
    if (!value->is_object())
        wrongType("result", "object", *value);
    return *value;
}

QString ReplyShape::text(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        wrongType(key, "text", *value);
    return fromStd(value->get<std::string>());
}

QString ReplyShape::requiredText(const Json& object, const char* key)
{
    // Tests presence separately because text() would answer a missing member with its fallback. An
    // empty text is present and passes.
    if (!member(object, key))
        throw ReplyShape::Error(std::string("\"") + key + "\" is missing");
    return text(object, key);
}

std::optional<qint64> ReplyShape::integer(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    // Must come before the integer test, which is true for unsigned values too. A value above
    // 9223372036854775807 would turn negative in the cast, so it throws instead.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            wrongType(key, "64-bit integer", *value);
        return qint64(u);
    }
    if (!value->is_number_integer())
        wrongType(key, "integer", *value);
    return qint64(value->get<std::int64_t>());
}

bool ReplyShape::boolean(const Json& object, const char* key, bool fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "boolean", *value);
    return value->get<bool>();
}

const Json& ReplyShape::list(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return emptyList();
    if (!value->is_array())
        wrongType(key, "list", *value);
    return *value;
}

QString ReplyShape::asText(const Json& value)
{
    // A text comes out without quotes, whereas dumping it would add them.
    return value.is_string() ? fromStd(value.get<std::string>()) : JsonUtil::dump(value);
}

QStringList ReplyShape::elementsAsText(const Json& list)
{
    QStringList out;
    for (const Json& element : list)
        out << asText(element);
    return out;
}

QVariantList ReplyShape::objects(const Json& list)
{
    QVariantList out;
    for (const Json& element : list) {
        // One element of another kind fails the whole list.
        if (!element.is_object())
            wrongType("(element)", "object", element);
        // With `replace`, invalid UTF-8 becomes the replacement character; the default handler
        // would throw an exception that is not ReplyShape::Error.
        const QByteArray bytes =
            QByteArray::fromStdString(element.dump(-1, ' ', false, Json::error_handler_t::replace));
        // Goes through JSON text so that Qt builds the nested maps and lists itself. QVariantMap
        // sorts by key, so the member order is not kept.
        out << QJsonDocument::fromJson(bytes).object().toVariantMap();
    }
    return out;
}

JsonElement ReplyShape::result(const JsonElement& reply)
{
    const std::optional<JsonElement> value = member(reply, "result");
    if (!value)
        return JsonUtil::emptyObjectElement();
    if (!value->is_object())
        wrongType("result", "object", *value);
    return *value;
}

QString ReplyShape::text(const JsonElement& object, const char* key, const QString& fallback)
{
    const std::optional<JsonElement> value = member(object, key);
    if (!value)
        return fallback;
    const auto utf8 = JsonUtil::textOf(*value);
    if (!utf8)
        wrongType(key, "text", *value);
    return JsonUtil::qstring(*utf8);
}

std::optional<qint64> ReplyShape::integer(const JsonElement& object, const char* key)
{
    const std::optional<JsonElement> value = member(object, key);
    if (!value)
        return std::nullopt;
    // simdjson uses UINT64 only for integers too large for INT64, so this type already means out
    // of range.
    if (value->type() == simdjson::dom::element_type::UINT64)
        wrongType(key, "64-bit integer", *value);
    if (value->type() != simdjson::dom::element_type::INT64)
        wrongType(key, "integer", *value);
    // The type test above guarantees success, so the unchecked access is allowed here.
    return qint64(value->get_int64().value_unsafe());
}

bool ReplyShape::boolean(const JsonElement& object, const char* key, bool fallback)
{
    const std::optional<JsonElement> value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_bool())
        wrongType(key, "boolean", *value);
    return value->get_bool().value_unsafe();
}

JsonElement ReplyShape::list(const JsonElement& object, const char* key)
{
    const std::optional<JsonElement> value = member(object, key);
    if (!value)
        return JsonUtil::emptyListElement();
    if (!value->is_array())
        wrongType(key, "list", *value);
    return *value;
}

QString ReplyShape::asText(const JsonElement& value)
{
    if (const auto utf8 = JsonUtil::textOf(value))
        return JsonUtil::qstring(*utf8);
    // Converted to Json first so that both overloads write non-text values with the same dump.
    return JsonUtil::dump(JsonUtil::toJson(value));
}

QStringList ReplyShape::elementsAsText(const JsonElement& list)
{
    QStringList out;
    simdjson::dom::array elements;
    // A value that is not a list gives an empty result here instead of an error.
    if (list.get_array().get(elements) != simdjson::SUCCESS)
        return out;
    // simdjson caps the size it reports for very large arrays; as a mere reservation it does not
    // limit the result.
    out.reserve(qsizetype(elements.size()));
    for (const JsonElement element : elements)
        out << asText(element);
    return out;
}
