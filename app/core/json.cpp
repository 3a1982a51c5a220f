#include "json.h"

#include "json_parser.h"
#include "json_writer.h"

namespace {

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
    return JsonParser::parse(utf8);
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

std::string JsonUtil::dumpUtf8(const Json& value)
{
    std::string text;
    JsonWriter::append(text, value);
    return text;
}

QString JsonUtil::dump(const Json& value)
{
    const std::string text = dumpUtf8(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
