#pragma once
// The stored form of a conversation (one preferences value per account and
// session): the JSON text of an array of messages, oldest first, holding the
// last 60 user, agent and error messages. Tool steps are never stored.

#include "chat_message.h"

#include <QStringList>
#include <vector>

namespace ChatHistory {

constexpr int kMaxStoredMessages = 60;
// Far above 60 long replies; a stored value beyond it is not read.
constexpr qsizetype kMaxStoredBytes = 16 * 1024 * 1024;

QString encode(const std::vector<ChatMessage>& messages);

struct Decoded {
    std::vector<ChatMessage> messages; // the entries that read back, in order
    QStringList skipped;               // why each other entry was left out
};

// Throws ChatMessage::FormatError when the text is not a JSON array (too
// large, not JSON, nested too deep, another JSON type). An element that is
// not a message is left out and reported in `skipped`.
Decoded decode(const QString& text);

} // namespace ChatHistory
