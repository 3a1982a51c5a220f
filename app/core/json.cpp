#include "json.h"

namespace {

// The nesting of arrays and objects, counted outside strings; a text that is
// not JSON may count wrong here, and the parser then refuses it anyway.
void checkDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > JsonLimits::kMaxDepth)
                throw JsonUtil::ParseError("JSON imbriqué sur plus de " +
                                           std::to_string(JsonLimits::kMaxDepth) + " niveaux");
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

[[noreturn]] void tooLarge(qsizetype size)
{
    throw JsonUtil::ParseError("texte JSON de " + std::to_string(size) +
                               " octets, au-delà de la limite de " +
                               std::to_string(JsonLimits::kMaxMessageBytes));
}

} // namespace

Json JsonUtil::parse(std::string_view utf8)
{
    if (qsizetype(utf8.size()) > JsonLimits::kMaxMessageBytes)
        tooLarge(qsizetype(utf8.size()));
    checkDepth(utf8);
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::exception& e) {
        throw ParseError(e.what());
    }
}

Json JsonUtil::parse(const QByteArray& utf8)
{
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

Json JsonUtil::parse(const QString& text)
{
    // Every UTF-16 unit takes at least one UTF-8 byte: refused before converting.
    if (text.size() > JsonLimits::kMaxMessageBytes)
        tooLarge(text.size());
    return parse(text.toUtf8());
}
