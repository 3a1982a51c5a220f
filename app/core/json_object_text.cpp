/*
 * Keeps a JSON object as its compact text, with "{}" folded to the empty string, and parses that
 * text again at each call of tree().
 */
#include "json_object_text.h"

#include "core/json_document.h"

JsonObjectText::JsonObjectText(std::string text) : m_text(std::move(text))
{
    if (m_text == "{}")
        m_text.clear();
}

JsonObjectText JsonObjectText::of(const Json& object)
{
    return JsonObjectText(JsonUtil::dumpUtf8(object));
}

JsonObjectText JsonObjectText::of(const JsonElement& object)
{
    return JsonObjectText(simdjson::minify(object));
}

Json JsonObjectText::tree() const
{
    if (m_text.empty())
        return Json::object();
    try {
        return JsonUtil::parse(std::string_view(m_text));
    } catch (const JsonUtil::ParseError&) {
        return Json::object(); // not reached: the text was written from a parsed object
    }
}

bool JsonObjectText::operator==(const JsonObjectText& other) const
{
    // Identical texts settle the comparison without any parsing; only differing ones cost two
    // trees.
    return m_text == other.m_text || tree() == other.tree();
}
