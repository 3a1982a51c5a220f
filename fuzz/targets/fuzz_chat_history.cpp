// ChatHistory::decode: a conversation kept in the preferences file, which
// anything may have written; what reads back is stored again and read equal.

#include "fuzz_support.h"

#include "core/models/chat_history.h"
#include "core/models/chat_message.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    ChatHistory::Decoded decoded;
    try {
        decoded = ChatHistory::decode(FuzzSupport::text(data, size));
    } catch (const ChatMessage::FormatError&) {
        return 0;
    }
    const QString stored = ChatHistory::encode(decoded.messages);
    const ChatHistory::Decoded again = ChatHistory::decode(stored);
    if (ChatHistory::encode(again.messages) != stored)
        std::abort();
    return 0;
}
