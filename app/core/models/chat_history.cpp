/*
 * Converts a conversation to its stored JSON text and back; writing drops tool steps before it
 * trims to the newest entries, and reading fails as a whole only when the outer array cannot be
 * had.
 */
#include "chat_history.h"

namespace {

// Stored JSON, read through the one reader of outside JSON (size and
// nesting limits).
Json parseStored(const QString& text)
{
    try {
        return JsonUtil::parse(text);
    } catch (const JsonUtil::ParseError& e) {
        // Callers of decode() then have a single exception type to catch.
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
    // Counted after the tool steps are gone, so they take none of the 60 places: 75 kept entries
    // give first = 15, and entries 15 to 74 are written.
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
    const Json array = parseStored(text);
    if (!array.is_array())
        throw ChatMessage::FormatError(std::string("l'historique n'est pas un tableau mais ") +
                                       array.type_name());

    Decoded out;
    out.messages.reserve(array.size());
    int index = 0;
    for (const Json& element : array) {
        // Caught per element, so one unreadable entry does not cost the rest; index counts skipped
        // entries too and so gives the position in the stored array, from 0.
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
