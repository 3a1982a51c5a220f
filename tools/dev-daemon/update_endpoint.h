#pragma once
// The update endpoint of the local profile: GET /version announces the
// running version, so that the application's update check runs end to end
// on one machine and, as nothing newer exists, shows no banner.

#include "support/loopback_http_server.h"

#include <QUrl>

class UpdateEndpoint {
public:
    // Listens on the port of the build's update endpoint (0: any free port).
    explicit UpdateEndpoint(quint16 port = defaultPort());
    static quint16 defaultPort();

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return m_server.url(); }

private:
    LoopbackHttpServer m_server;
};
