#pragma once
// The cloud functions of the local profile: POST /deleteAccount answers
// 200, so that the account deletion runs end to end on one machine (the
// account itself stays in the identity emulator).

#include "support/loopback_http_server.h"

#include <QUrl>

class AccountFunctions {
public:
    // Listens on the port of the build's functions endpoint (0: any free port).
    explicit AccountFunctions(quint16 port = defaultPort());
    static quint16 defaultPort();

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return m_server.url(); }

private:
    LoopbackHttpServer m_server;
};
