#pragma once
// One link under test: a temporary preferences file pointing the daemon
// address at the test peer, a signed-in fake account, and the DaemonProvider.

#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "support/daemon_test_peer.h"
#include "support/fake_identity.h"
#include "support/json_compare.h"
#include "support/task_wait.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <memory>

struct LinkFixture {
    struct Options {
        QString uid = QStringLiteral("uid-1");
        QString host = QStringLiteral("127.0.0.1");
        int port = -1; // -1: the peer's port
        bool tls = false;
    };

    TempPreferences prefs;
    QTemporaryDir launchDir; // holds no daemon executable unless a test puts one
    DaemonTestPeer peer;
    FakeIdentity identity;
    std::unique_ptr<DaemonProvider> daemon;

    LinkFixture() : LinkFixture(Options{}) {}
    explicit LinkFixture(const Options& o)
    {
        Preferences& p = Preferences::instance();
        p.setString(QStringLiteral("daemon_host"), o.host);
        p.setInt(QStringLiteral("daemon_port"), o.port < 0 ? peer.port() : o.port);
        p.setBool(QStringLiteral("daemon_use_tls"), o.tls);
        if (!o.uid.isEmpty())
            identity.signIn(o.uid);
        daemon = std::make_unique<DaemonProvider>(&identity);
        daemon->setLaunchFolders(launchDir.path(), launchDir.path());
    }
    ~LinkFixture() { daemon.reset(); }

    bool waitConnected(int guardMs = 10000)
    {
        return QTest::qWaitFor([&] { return daemon->isConnected(); }, guardMs);
    }
    // Connected, and the fresh-link sequence (sessions, token) is over: a
    // probe request answered after them.
    bool waitReady(bool expectToken = true)
    {
        if (!waitConnected() || peer.waitForMethod(QStringLiteral("session.list")).is_null())
            return false;
        if (expectToken && peer.waitForMethod(QStringLiteral("auth.set_token")).is_null())
            return false;
        request(QStringLiteral("probe"));
        return daemon->isConnected();
    }
    // A request through the link, its reply map returned. Its time-out is
    // not what the test is about: it gets its full length.
    Json request(const QString& method, Json params = Json::object())
    {
        return TaskWait::result(
            daemon->sendMcpRequest(method, std::move(params), TaskWait::unscaledTimeout()));
    }
};
