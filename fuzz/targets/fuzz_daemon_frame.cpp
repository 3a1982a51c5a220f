// DaemonFrame::read: one text message of the daemon as the socket handed it
// (an event, a reply or something else, or malformed), the tree of a reply
// built as its waiter builds it (refused when too deep), the id and event
// type read from the document as the tree holds them, the tool of a
// "tool.done" event; and a request frame that carries what was read reads
// back to the same envelope.

#include "fuzz_support.h"

#include "core/json.h"
#include "core/providers/daemon_frame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    DaemonFrame frame = DaemonFrame::read(FuzzSupport::bytes(data, size));
    // A reply's tree waits for its waiter, built here as it builds it.
    const bool builtAtOnce = frame.hasTree;
    if (frame.kind != DaemonFrame::Kind::Malformed && !frame.hasTree)
        frame.buildTreeOrRefuse();
    if (frame.kind == DaemonFrame::Kind::Malformed) {
        if (frame.error.isEmpty() || frame.hasTree)
            std::abort();
        return 0;
    }
    if (!frame.object.is_object() || !frame.document.isEmpty())
        std::abort();
    // What was read from the document is what the tree holds (a key given
    // twice at its last value in both).
    const auto idMember = frame.object.find("id");
    const bool isReply = idMember != frame.object.end();
    if (builtAtOnce == isReply || (isReply ? *idMember != frame.id : !frame.id.empty()))
        std::abort();
    const auto type = frame.object.find("event_type");
    const bool isEvent = type != frame.object.end();
    if (isEvent != (frame.kind == DaemonFrame::Kind::Event) ||
        (isEvent && (type->is_null() ? !frame.eventType.empty() : *type != frame.eventType)))
        std::abort();
    if (frame.kind == DaemonFrame::Kind::Event && frame.eventType == "tool.done") {
        try {
            DaemonFrame::toolOf(frame.object);
        } catch (const JsonUtil::ParseError&) {
        }
    }
    const std::string id(frame.id);
    std::string request;
    DaemonFrame::writeRequestText(request, id, "méthode", frame.object);
    // Read back with nlohmann's own parser, which has no depth limit.
    const Json expected{{"id", id}, {"method", "méthode"}, {"params", frame.object}};
    if (!FuzzSupport::sameAfterWriting(Json::parse(request.begin(), request.end()), expected))
        std::abort();
    return 0;
}
