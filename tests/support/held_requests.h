#pragma once
// Requests of one method that the test peer keeps back, in arrival order,
// for the test to answer later (DaemonPeer::answer) or never.

#include "support/daemon_peer.h"

#include <QList>

struct HeldRequests {
    QList<Json> requests;
    // From now on `peer` answers no request of `method`; the holder must
    // outlive the peer's use.
    void install(DaemonPeer& peer, const QString& method)
    {
        peer.setHandler(method, [this](const Json& r) -> std::optional<Json> {
            requests << r;
            return std::nullopt;
        });
    }
};
