// DaemonFrame::read: one text message of the daemon as the socket handed it
// (an event, a reply or something else, or malformed), the tool of a
// "tool.done" event; and a request frame that carries what was read reads
// back to the same envelope.

#include "fuzz_support.h"

#include "core/json.h"
#include "core/providers/daemon_frame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const DaemonFrame frame = DaemonFrame::read(FuzzSupport::bytes(data, size));
    if (frame.kind == DaemonFrame::Kind::Malformed) {
        if (frame.error.isEmpty())
            std::abort();
        return 0;
    }
    if (!frame.object.is_object())
        std::abort();
    if (frame.kind == DaemonFrame::Kind::Event && frame.eventType == "tool.done") {
        try {
            DaemonFrame::toolOf(frame.object);
        } catch (const JsonUtil::ParseError&) {
        }
    }
    const std::string id(frame.id);
    const QByteArray request = DaemonFrame::requestText(id, QStringLiteral("méthode"), frame.object);
    // Read back with nlohmann's own parser, which has no depth limit.
    const Json expected{{"id", id}, {"method", "méthode"}, {"params", frame.object}};
    if (!FuzzSupport::sameAfterWriting(Json::parse(request.begin(), request.end()), expected))
        std::abort();
    return 0;
}
