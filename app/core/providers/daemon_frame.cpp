/*
 * Writes requests as JSON text and sorts incoming messages by their top-level "id" and
 * "event_type". Reading parses into a simdjson document and copies out those two texts; the full
 * Json tree is built at once only for a message without an id, otherwise when a build method is
 * called. Building the tree drops the parsed document, so a frame holds one or the other.
 */
#include "daemon_frame.h"

#include "core/json_document.h"
#include "core/json_writer.h"
#include "core/request_error.h"

namespace {

DaemonFrame malformed(const QString& error)
{
    DaemonFrame frame;
    frame.error = error;
    return frame;
}

} // namespace

void DaemonFrame::writeRequestText(std::string& text, const std::string& id, std::string_view method,
                                   const Json& params)
{
    // Replaces whatever the buffer held. Id "7", method "crm.list" and empty object params give
    // {"id":"7","method":"crm.list","params":{}}.
    text.clear();
    text += "{\"id\":";
    JsonWriter::appendString(text, id);
    text += ",\"method\":";
    JsonWriter::appendString(text, method);
    text += ",\"params\":";
    JsonWriter::append(text, params);
    text += '}';
}

DaemonFrame DaemonFrame::read(const QByteArray& utf8)
{
    DaemonFrame frame;
    try {
        frame.document = JsonUtil::Document::parse(utf8);
    } catch (const JsonUtil::ParseError& e) {
        return malformed(RequestError::textOf(e));
    }
    simdjson::dom::object members;
    if (frame.document.root().get_object().get(members) != simdjson::SUCCESS)
        return malformed(QStringLiteral("le message n'est pas un objet JSON"));
    // A key given twice counts at its last value, as in the tree.
    std::optional<JsonElement> id;
    std::optional<JsonElement> eventType;
    for (const simdjson::dom::key_value_pair member : members) {
        if (member.key == "id")
            id = member.value;
        else if (member.key == "event_type")
            eventType = member.value;
    }
    // A null id is refused here, whereas a null "event_type" passes below and gives an event with
    // no type text.
    if (id && !id->is_string())
        return malformed(QStringLiteral("\"id\" n'est pas un texte"));
    if (eventType && !eventType->is_string() && !eventType->is_null())
        return malformed(QStringLiteral("\"event_type\" n'est pas un texte"));

    // Copied into an owned string because the element points into the document, which building the
    // tree discards.
    if (id)
        frame.id = std::string(*JsonUtil::textOf(*id));
    if (eventType) {
        frame.kind = Kind::Event;
        if (const auto type = JsonUtil::textOf(*eventType))
            frame.eventType = std::string(*type);
    } else {
        frame.kind = Kind::Unhandled;
    }
    if (!id)
        frame.buildTreeOrRefuse(); // no reply: its tree is what its reader takes
    return frame;
}

bool DaemonFrame::buildTreeOrRefuse()
{
    return buildTreeWithoutOrRefuse({});
}

const Json& DaemonFrame::buildTree()
{
    return buildTreeWithout({});
}

bool DaemonFrame::buildReplyTreeOrRefuse()
{
    return buildTreeWithoutOrRefuse("id");
}

// On a parse failure the whole frame is replaced, so the id and event type already read are lost
// and only the error remains.
bool DaemonFrame::buildTreeWithoutOrRefuse(std::string_view leftOut)
{
    try {
        buildTreeWithout(leftOut);
        return true;
    } catch (const JsonUtil::ParseError& e) {
        *this = malformed(RequestError::textOf(e));
        return false;
    }
}

const Json& DaemonFrame::buildTreeWithout(std::string_view key)
{
    // Set only after the conversion succeeds. Once the tree exists, a later call can only remove a
    // key: after a reply tree is built, buildTree() returns it still without "id".
    if (!hasTree) {
        object = JsonUtil::toJsonWithout(document.root(), key);
        hasTree = true;
        document = JsonUtil::Document();
    } else if (!key.empty() && object.is_object()) {
        object.erase(std::string(key));
    }
    return object;
}

// A missing or null payload or tool gives an empty string; another wrong type throws, so callers
// must handle ParseError.
QString DaemonFrame::toolOf(const Json& event)
{
    const auto payload = event.find("payload");
    if (payload == event.end() || payload->is_null())
        return {};
    if (!payload->is_object())
        throw JsonUtil::ParseError("\"payload\" n'est pas un objet");
    const auto tool = payload->find("tool");
    if (tool == payload->end() || tool->is_null())
        return {};
    if (!tool->is_string())
        throw JsonUtil::ParseError("\"tool\" n'est pas un texte");
    return fromStd(tool->get<std::string>());
}
