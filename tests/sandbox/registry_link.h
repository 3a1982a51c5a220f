#pragma once
// The registry's own daemon link pointed at a test peer, with a signed-in
// fake account: what a screen reaches through its QML singletons. The peer
// pings like a live daemon so that the heartbeat keeps the link up.

#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/timing.h"
#include "support/daemon_test_peer.h"
#include "support/fake_identity.h"
#include "support/test_env.h"

#include <QTest>
#include <QTimer>

struct RegistryLink {
    TempPreferences prefs;
    DaemonTestPeer peer;
    FakeIdentity identity;
    QTimer pinger;

    RegistryLink()
    {
        Preferences& p = Preferences::instance();
        p.setString(QStringLiteral("daemon_host"), peer.host());
        p.setInt(QStringLiteral("daemon_port"), peer.port());
        p.setBool(QStringLiteral("daemon_use_tls"), false);
        identity.reportOwnRefreshes = false;
        identity.signIn(QStringLiteral("uid-1"));
        identity.install();
        pinger.callOnTimeout([this] { peer.sendPing(); });
        pinger.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
    }
    ~RegistryLink()
    {
        HolderRegistry::instance().tearDown();
        IdentityService::setInstance(nullptr);
    }

    DaemonProvider& daemon() { return HolderRegistry::instance().daemon(); }
    // Connected, and the fresh-link sequence is over.
    bool ready()
    {
        return QTest::qWaitFor([&] { return daemon().isConnected(); }, 10000) &&
               !peer.waitForMethod(QStringLiteral("session.list")).is_null() &&
               !peer.waitForMethod(QStringLiteral("auth.set_token")).is_null();
    }
};
