// The document client's reading of the database's HTTP replies: a document
// read, a write's result and an ordered query. Every fault of a reply is a
// RequestError.
//
// Input: one byte choosing the call, one the HTTP status, then the body.

#include "fuzz_http_replies.h"

#include "core/platform/document_store.h"
#include "core/request_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const unsigned call = FuzzSupport::choose(data, size, 3);
    const int status = FuzzHttp::chooseStatus(data, size);
    LoopbackHttpServer& server = FuzzHttp::server();
    server.respond(status, FuzzSupport::bytes(data, size));
    // One client for the run: it keeps nothing between calls but its network access.
    static DocumentStore store({server.url(), QStringLiteral("fuzz-project")}, nullptr);
    try {
        switch (call) {
        case 0:
            FuzzHttp::run(store.get(QStringLiteral("users"), QStringLiteral("uid-1")));
            break;
        case 1:
            FuzzHttp::run(store.setMerge(QStringLiteral("users"), QStringLiteral("uid-1"),
                                         {{QStringLiteral("nom"), QStringLiteral("Dupont")}}));
            break;
        case 2:
            FuzzHttp::run(store.orderedDescending(QStringLiteral("users"), QStringLiteral("createdAt")));
            break;
        }
    } catch (const RequestError&) {
    }
    return 0;
}
