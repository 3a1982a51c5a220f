#pragma once
// What the development daemon's in-memory stores share: the outcome of one
// request, reading a text parameter, and answering a store's methods on the
// peer.

#include "core/json.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

class DaemonPeer;

// The "result" of a successful request, or the error message.
struct StoreOutcome {
    Json result = Json::object();
    std::optional<QString> error;
};

// A text parameter; none when it is absent or not text.
std::optional<std::string> textParam(const Json& params, const char* key);

// Answers each of `methods` on `peer` with `handle(method, params)`: an ok
// reply with its result, or an error reply with its message.
void installStore(DaemonPeer& peer, std::initializer_list<const char*> methods,
                  std::function<StoreOutcome(const QString& method, const Json& params)> handle);
