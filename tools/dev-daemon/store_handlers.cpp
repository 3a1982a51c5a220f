/*
 * Gives each method name its own handler on the peer, which passes the request's params to the
 * store's function and turns the outcome into an ok or error reply.
 */
#include "store_handlers.h"

#include "support/daemon_peer.h"

std::optional<std::string> textParam(const Json& params, const char* key)
{
    const auto it = params.find(key);
    if (it == params.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

void installStore(DaemonPeer& peer, std::initializer_list<const char*> methods,
                  std::function<StoreOutcome(const QString& method, const Json& params)> handle)
{
    for (const char* name : methods) {
        const QString method = QString::fromLatin1(name);
        // Both captures are copies, because the handler runs after this function has returned.
        peer.setHandler(method, [handle, method](const Json& request) -> std::optional<Json> {
            const StoreOutcome outcome = handle(method, request.value("params", Json::object()));
            if (outcome.error)
                return DaemonPeer::errorReply(request, outcome.error);
            return DaemonPeer::okReply(request, outcome.result);
        });
    }
}
