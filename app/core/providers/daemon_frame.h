#pragma once
// Reading one incoming text frame of the daemon link: a reply to a pending
// request, a pushed event, a message nobody waits for, or a malformed frame
// (not JSON, not an object, a non-text "id" or "event_type", larger than
// JsonLimits::kMaxMessageBytes or nested deeper than JsonLimits::kMaxDepth).

#include "core/json.h"

#include <QString>
#include <string>

class PendingRequests;

struct DaemonFrame {
    enum class Kind { Reply, Event, Unhandled, Malformed };

    Kind kind = Kind::Malformed;
    Json object;           // the whole message (all kinds but Malformed)
    std::string id;        // Reply: the pending request's id
    std::string eventType; // Event: "" when null
    QString error;         // Malformed: why

    static DaemonFrame read(const QString& text, const PendingRequests& pending);

    // The tool of a "tool.done" event: empty when the payload or the tool is
    // absent or null. Throws JsonUtil::ParseError when the payload is not an
    // object or the tool not text.
    static QString toolOf(const Json& event);
};
