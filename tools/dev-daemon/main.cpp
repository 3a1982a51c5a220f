// The development daemon: a stand-in for the backend on 127.0.0.1 that keeps
// its records in memory, so that the application runs on one machine.
// Usage: quorval-dev-daemon [--port N]   (default: the build's daemon port)

#include "core/log.h"
#include "sandbox_records.h"
#include "session_store.h"
#include "settings_records.h"
#include "update_endpoint.h"
#include "support/daemon_peer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>

#include "core/build_config.h"

namespace {
constexpr auto kPingPeriod = std::chrono::seconds(20);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorval-dev-daemon"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("port"), QString::number(BuildConfig::defaultDaemonPort));
    parser.addOption(portOption);
    parser.process(app);

    DaemonPeer peer;
    SessionStore sessions;
    sessions.install(peer);
    SettingsRecords settings(peer);
    SandboxRecords sandbox(peer);
    UpdateEndpoint updates;
    // "ping" and "auth.set_token" answer ok with an empty result (the peer's
    // default); "auth.identify" carries no id and gets no reply.

    const quint16 port = quint16(parser.value(portOption).toUInt());
    if (!peer.listen(port)) {
        Log::line(u"DevDaemon", QStringLiteral("Écoute impossible sur 127.0.0.1:%1").arg(port));
        return 1;
    }
    Log::line(u"DevDaemon", QStringLiteral("Prêt sur %1").arg(peer.url()));
    QObject::connect(&peer, &DaemonPeer::clientConnected, [] { Log::line(u"DevDaemon", QStringLiteral("Client connecté")); });

    QTimer pings;
    pings.setInterval(kPingPeriod);
    QObject::connect(&pings, &QTimer::timeout, &peer, &DaemonPeer::sendPing);
    pings.start();

    return app.exec();
}
