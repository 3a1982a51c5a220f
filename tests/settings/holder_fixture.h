#pragma once
// A connected daemon link for the holders of this folder: the test peer, a
// signed-in fake account installed as the identity service of the run, and
// the link ready (connected and identified) before a holder is made.

#include "core/timing.h"
#include "link/link_fixture.h"
#include "support/test_env.h"

#include <QTimer>

#include <QSignalSpy>

struct HolderFixture : LinkFixture {
    HolderFixture()
    {
        // Token reports are sent by hand (identity.changeToken ...).
        identity.install();
        // The peer pings like a live daemon, so that the heartbeat keeps the
        // link up however long a test takes.
        pinger.callOnTimeout([this] { peer.sendPing(); });
        pinger.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
        ready = waitReady();
    }
    ~HolderFixture() { IdentityService::setInstance(nullptr); }

    // Sends a notification of the link, as any change of it does.
    void notifyFromLink() { Q_EMIT daemon->changed(); }
    // A request through the link and its reply: every frame written before
    // it has reached the peer when it returns.
    void roundTrip()
    {
        TaskWait::result(daemon->sendMcpRequest(QStringLiteral("ping"), Json::object(),
                                                TaskWait::unscaledTimeout()));
    }

    QTimer pinger;
    bool ready = false;
};
