#pragma once
// One entry of the conversation with the agents: a message the user sent, a
// reply or notice of the assistant, a tool step (a progress chip), or an
// error. Immutable: a tool step that changes is replaced by a modified copy.
//
// The JSON form is what the local history stores; images are never stored.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// In this order; the wire name is the member's name.
enum class ChatMessageType { user, agent, toolUse, error };

QString wireName(ChatMessageType type);
std::optional<ChatMessageType> chatMessageTypeFromWire(const QString& name);

class ChatMessage {
public:
    // A stored message that cannot be read back.
    class FormatError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Each reads the clock for the id and the timestamp.
    static ChatMessage user(const QString& text, const QStringList& images = {});
    static ChatMessage agent(const QString& text);
    static ChatMessage error(const QString& text);
    static ChatMessage toolUse(const QString& name, const QString& status,
                               const std::optional<QString>& detail = std::nullopt);

    ChatMessage withStatus(const QString& status) const;
    ChatMessage withImage(const QString& imageB64) const;

    // The creation time in microseconds as text; "tool_<name>_<µs>" for a tool step.
    const QString& id() const { return m_id; }
    // For a tool step, the tool's (or the scheduled task's) name.
    const QString& text() const { return m_text; }
    ChatMessageType type() const { return m_type; }
    const std::optional<QString>& toolStatus() const { return m_toolStatus; }
    const std::optional<QString>& imageB64() const { return m_imageB64; }
    const std::optional<QString>& toolDetail() const { return m_toolDetail; }
    // A user message's attached images (base64); absent when none.
    const std::optional<QStringList>& images() const { return m_images; }
    // Microseconds since the Unix epoch, and the same as a local date-time
    // (which stops at milliseconds).
    qint64 timestampMicros() const { return m_timestampMicros; }
    QDateTime timestamp() const;

    bool isTool(const QString& name) const
    {
        return m_type == ChatMessageType::toolUse && m_text == name;
    }

    Json toJson() const;
    // Throws FormatError for any other shape than toJson() writes.
    static ChatMessage fromJson(const Json& object);

    // Local ISO-8601 without a zone: "2026-07-09T14:05:03.120" and, when the
    // sub-millisecond part is not zero, three more digits ("...120456").
    static QString isoTimestamp(qint64 micros);
    // ISO-8601 date-time; without a zone designator it is local time.
    static std::optional<qint64> parseIsoTimestamp(const QString& text);

private:
    ChatMessage(ChatMessageType type, QString text, qint64 micros);

    QString m_id;
    QString m_text;
    ChatMessageType m_type;
    std::optional<QString> m_toolStatus;
    std::optional<QString> m_imageB64;
    std::optional<QString> m_toolDetail;
    std::optional<QStringList> m_images;
    qint64 m_timestampMicros;
};
