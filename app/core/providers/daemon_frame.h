#pragma once
// Reading one incoming text frame of the daemon link (and writing the text
// of a request): a pushed event, another message, or a malformed frame (not
// JSON, not an object, a non-text "id" or "event_type", larger than
// JsonLimits::kMaxMessageBytes or nested deeper than JsonLimits::kMaxDepth).
// A message whose id a pending request has is that request's reply, whatever
// else it holds: the link asks its table with `id` before anything else.
//
// A frame is read into its document (simdjson's); its tree is built only
// where one is needed: for an event or another message at once, for a reply
// when its waiter asks for one (replies of record lists are read straight
// from the document). Reading touches no state, so that a large frame may be
// read off the GUI thread.

#include "core/json.h"
#include "core/json_element.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

struct DaemonFrame {
    enum class Kind { Event, Unhandled, Malformed };

    Kind kind = Kind::Malformed;
    JsonUtil::Document document; // the whole message as read (all kinds but Malformed)
    Json object;                 // its tree, once built (at once for a message without id)
    bool hasTree = false;
    std::string id;              // its "id" (empty when absent)
    std::string eventType;       // Event: "" when null
    QString error;               // Malformed: why

    // `utf8` is the message as the socket received it.
    static DaemonFrame read(const QByteArray& utf8);

    // Builds `object` from the document (once; the document then goes).
    // Throws JsonUtil::ParseError when it nests too deeply.
    const Json& buildTree();
    // The same, a failure making the frame malformed: false then.
    bool buildTreeOrRefuse();
    // The same for a request's reply: the tree leaves out "id", which only
    // paired it with its request (a tree built already loses it too).
    bool buildReplyTreeOrRefuse();

    // The UTF-8 text of a request frame, {"id": id, "method": method,
    // "params": params}, as JsonUtil::dump writes it, without building the
    // envelope: written over `text`, a buffer its caller keeps between
    // requests (and gives back once it grew past kKeptTextCapacity).
    static void writeRequestText(std::string& text, const std::string& id, std::string_view method,
                                 const Json& params);
    static constexpr size_t kKeptTextCapacity = 64 * 1024;

    // The tool of a "tool.done" event: empty when the payload or the tool is
    // absent or null. Throws JsonUtil::ParseError when the payload is not an
    // object or the tool not text.
    static QString toolOf(const Json& event);

private:
    // The tree less the outer `key` (none when empty), one built already
    // losing it too; and the same, a failure making the frame malformed.
    const Json& buildTreeWithout(std::string_view key);
    bool buildTreeWithoutOrRefuse(std::string_view leftOut);
};
