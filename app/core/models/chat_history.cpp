#include "chat_history.h"

namespace {

constexpr int kMaxDepth = 64;

// True when arrays and objects nest deeper than `limit` outside strings.
// Copying or printing a deeply nested value recurses, so such a text is
// refused before it is parsed.
bool nestsDeeperThan(const std::string& text, int limit)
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
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Stored JSON, read with a nesting limit.
Json parseStored(const std::string& text)
{
    if (nestsDeeperThan(text, kMaxDepth))
        throw ChatMessage::FormatError("JSON imbriqué au-delà de 64 niveaux");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw ChatMessage::FormatError(e.what());
    }
}

} // namespace

QString ChatHistory::encode(const std::vector<ChatMessage>& messages)
{
    std::vector<const ChatMessage*> kept;
    kept.reserve(messages.size());
    for (const ChatMessage& m : messages) {
        if (m.type() != ChatMessageType::toolUse)
            kept.push_back(&m);
    }
    const size_t first =
        kept.size() > size_t(kMaxStoredMessages) ? kept.size() - kMaxStoredMessages : 0;
    Json array = Json::array();
    for (size_t i = first; i < kept.size(); ++i)
        array.push_back(kept[i]->toJson());
    return JsonUtil::dump(array);
}

ChatHistory::Decoded ChatHistory::decode(const QString& text)
{
    if (text.size() > kMaxStoredBytes)
        throw ChatMessage::FormatError("historique de plus de 16 Mio");
    const Json array = parseStored(text.toStdString());
    if (!array.is_array())
        throw ChatMessage::FormatError(std::string("l'historique n'est pas un tableau mais ") +
                                       array.type_name());

    Decoded out;
    out.messages.reserve(array.size());
    int index = 0;
    for (const Json& element : array) {
        try {
            out.messages.push_back(ChatMessage::fromJson(element));
        } catch (const ChatMessage::FormatError& e) {
            out.skipped
                << QStringLiteral("entrée %1 : %2").arg(index).arg(QString::fromUtf8(e.what()));
        }
        ++index;
    }
    return out;
}
