#include "json.h"

#include "json_document.h"
#include "json_writer.h"

namespace {

// A kept buffer grown past this for a large text is given back after it.
constexpr size_t kKeptBufferCapacity = 64 * 1024;

// Copies `text` into `out` byte for byte when it is all ASCII (its UTF-8 is
// then the same units); false, and `out` undefined, when it is not.
bool narrowAscii(QStringView text, std::string& out)
{
    out.resize(size_t(text.size()));
    const char16_t* from = text.utf16();
    char* to = out.data();
    char16_t seen = 0;
    // One pass without an early exit, so that the compiler vectorises it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        seen |= from[i];
        to[i] = char(from[i]);
    }
    return seen < 0x80;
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
    const Document document = Document::parse(utf8);
    return toJson(document.root());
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
    // Most texts (every frame the daemon writes with its non-ASCII escaped)
    // are ASCII: copied into a buffer this thread keeps, with no conversion
    // and no allocation.
    thread_local std::string ascii;
    struct Trim {
        ~Trim()
        {
            if (ascii.capacity() > kKeptBufferCapacity)
                std::string().swap(ascii);
        }
    } trim;
    if (narrowAscii(text, ascii))
        return parse(std::string_view(ascii));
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
