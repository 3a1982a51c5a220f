#pragma once
// Reading one incoming text frame of the daemon link (and writing the text
// of a request): a reply to a pending
// request, a pushed event, a message nobody waits for, or a malformed frame
// (not JSON, not an object, a non-text "id" or "event_type", larger than
// JsonLimits::kMaxMessageBytes or nested deeper than JsonLimits::kMaxDepth).

#include "core/json.h"

#include <QString>
#include <string>
#include <string_view>

class PendingRequests;

struct DaemonFrame {
    enum class Kind { Reply, Event, Unhandled, Malformed };

    Kind kind = Kind::Malformed;
    Json object;           // the whole message (all kinds but Malformed)
    std::string_view id;   // Reply: the pending request's id, inside `object` (moved or not)
    std::string eventType; // Event: "" when null
    QString error;         // Malformed: why

    static DaemonFrame read(const QString& text, const PendingRequests& pending);

    // The text of a request frame, {"id": id, "method": method, "params":
    // params}, as JsonUtil::dump writes it, without building the envelope.
    static QString requestText(const std::string& id, const QString& method, const Json& params);

    // The tool of a "tool.done" event: empty when the payload or the tool is
    // absent or null. Throws JsonUtil::ParseError when the payload is not an
    // object or the tool not text.
    static QString toolOf(const Json& event);
};
