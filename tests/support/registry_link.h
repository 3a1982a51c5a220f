#pragma once
// The registry's holders on a live link, for screen tests: a temporary
// preferences file pointing the daemon address at the test peer, a signed-in
// fake account as the identity service of the run, and the registry's
// DaemonProvider connected and identified. The peer pings like a live daemon
// so that the heartbeat keeps the link up however long a test takes.

#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/timing.h"
#include "support/daemon_test_peer.h"
#include "support/fake_identity.h"
#include "support/task_wait.h"
#include "support/test_env.h"

#include <QTimer>

struct RegistryLink {
    TempPreferences prefs;
    DaemonTestPeer peer;
    FakeIdentity identity;
    QTimer pinger;
    bool ready = false;

    RegistryLink()
    {
        Preferences& p = Preferences::instance();
        p.setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
        p.setInt(QStringLiteral("daemon_port"), peer.port());
        p.setBool(QStringLiteral("daemon_use_tls"), false);
        identity.reportOwnRefreshes = false;
        identity.signIn(QStringLiteral("uid-1"));
        identity.install();
        pinger.callOnTimeout([this] { peer.sendPing(); });
        pinger.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
        DaemonProvider& daemon = HolderRegistry::instance().daemon();
        ready = QTest::qWaitFor([&] { return daemon.isConnected(); }, 10000) &&
                !peer.waitForMethod(QStringLiteral("auth.set_token")).is_null();
    }
    ~RegistryLink()
    {
        HolderRegistry::instance().tearDown();
        IdentityService::setInstance(nullptr);
    }

    DaemonProvider& daemon() { return HolderRegistry::instance().daemon(); }
    // A request through the link and its reply: every frame written before
    // it has reached the peer when it returns.
    void roundTrip()
    {
        TaskWait::result(daemon().sendMcpRequest(QStringLiteral("ping"), Json::object(),
                                                 TaskWait::unscaledTimeout()));
    }
};
