#pragma once
// Reading one incoming text frame of the daemon link (and writing the text
// of a request): a pushed event, another message, or a malformed frame (not
// JSON, not an object, a non-text "id" or "event_type", larger than
// JsonLimits::kMaxMessageBytes or nested deeper than JsonLimits::kMaxDepth).
// A message whose id a pending request has is that request's reply, whatever
// else it holds: the link asks its table with `id` before anything else.

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

struct DaemonFrame {
    enum class Kind { Event, Unhandled, Malformed };

    Kind kind = Kind::Malformed;
    Json object;           // the whole message (all kinds but Malformed)
    std::string_view id;   // its "id" (empty when absent), inside `object` while not moved
    std::string eventType; // Event: "" when null
    QString error;         // Malformed: why

    // `utf8` is the message as the socket received it.
    static DaemonFrame read(const QByteArray& utf8);

    // The UTF-8 text of a request frame, {"id": id, "method": method,
    // "params": params}, as JsonUtil::dump writes it, without building the
    // envelope.
    static QByteArray requestText(const std::string& id, const QString& method, const Json& params);

    // The tool of a "tool.done" event: empty when the payload or the tool is
    // absent or null. Throws JsonUtil::ParseError when the payload is not an
    // object or the tool not text.
    static QString toolOf(const Json& event);
};
