// The daemon link with the real identity layer on the Authentication
// emulator (no fake): what reaches the daemon for each report of the
// token-change stream, and what the holders that follow the link load.
// Refreshed tokens differ here, as with the real service, so a link that
// re-identified after its own refreshes would show it at once.

#include "core/platform/identity_client.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/profile_provider.h"
#include "core/providers/settings_provider.h"
#include "core/timing.h"
#include "support/daemon_test_peer.h"
#include "support/fixtures/emulators.h"
#include "support/task_wait.h"
#include "support/test_env.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {
const QString kEmail = QStringLiteral("link@quorval.test");
const QString kPassword = QStringLiteral("link-pass");

// How long an idle link is watched for frames nobody asked for. A cycle of
// identifications costs one token exchange with the emulator (milliseconds),
// so this would show dozens of them.
constexpr int kQuietWindowMs = 1500;

// A signed-in account on the emulator, the link to the test peer, and the
// configuration and profile holders following it.
struct RealIdentityLink {
    TempPreferences prefs;
    DaemonTestPeer peer;
    IdentityClient identity{Emulators::identityEndpoints(), {}};
    std::unique_ptr<DaemonProvider> daemon;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<ProfileProvider> profile;

    RealIdentityLink()
    {
        Preferences& p = Preferences::instance();
        p.setString(QStringLiteral("daemon_host"), peer.host());
        p.setInt(QStringLiteral("daemon_port"), peer.port());
        p.setBool(QStringLiteral("daemon_use_tls"), false);
        IdentityService::setInstance(&identity);
        // Data as a daemon gives it: once loaded, the holders keep it.
        peer.replyOk(QStringLiteral("config.get"), Json{{"browser_status", "configured"}});
        peer.replyOk(QStringLiteral("profile.get"), Json{{"user_name", "Jeanne Artisan"}});
        daemon = std::make_unique<DaemonProvider>(&identity);
        settings = std::make_unique<SettingsProvider>(*daemon);
        profile = std::make_unique<ProfileProvider>(*daemon);
    }
    ~RealIdentityLink()
    {
        profile.reset();
        settings.reset();
        daemon.reset();
        IdentityService::setInstance(nullptr);
    }

    int count(const char* method) const { return peer.countOf(QString::fromLatin1(method)); }

    // The fresh-link sequence is over: identified, token sent, holders loaded.
    bool waitSettled(int identifications)
    {
        return QTest::qWaitFor(
            [&] {
                return daemon->isConnected() && count("auth.identify") >= identifications &&
                       count("auth.set_token") >= identifications && count("profile.get") >= 1 &&
                       count("config.get") >= 1;
            },
            15000);
    }
};
} // namespace

class TestLinkIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Emulators::resetAuth());
        QVERIFY(!Emulators::createAccount(kEmail, kPassword).isEmpty());
    }

    void framesPerReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("identifications"); // "auth.identify" and "auth.set_token" each
        QTest::addColumn<int>("loads");           // "config.get" and "profile.get" each
        QTest::addColumn<int>("reports");         // token changes reported after the sign-in
        QTest::newRow("signed in, idle") << "none" << 1 << 1 << 0;
        QTest::newRow("scheduled renewal") << "renewal" << 2 << 2 << 1;
        QTest::newRow("a caller's forced refreshes") << "idToken(true)" << 1 << 1 << 0;
        QTest::newRow("ensureIdentified after the daemon closed")
            << "ensureIdentified" << 2 << 1 << 0;
    }
    void framesPerReport()
    {
        QFETCH(QString, action);
        QFETCH(int, identifications);
        QFETCH(int, loads);
        QFETCH(int, reports);
        RealIdentityLink link;
        TaskWait::result(link.identity.signInWithEmailAndPassword(kEmail, kPassword));
        QVERIFY(link.waitSettled(1));
        QSignalSpy tokenReports(&link.identity, &IdentityService::idTokenChanged);

        if (action == u"renewal") {
            auto* renewal = link.identity.findChild<QTimer*>(QStringLiteral("tokenRenewal"));
            QVERIFY(renewal && renewal->isActive());
            renewal->start(0);
            QVERIFY(tokenReports.wait(10000));
            QVERIFY(link.waitSettled(2));
        } else if (action == u"idToken(true)") {
            TaskWait::result(link.identity.idToken(true));
            TaskWait::result(link.identity.idToken(true));
        } else if (action == u"ensureIdentified") {
            link.peer.closeClients();
            QVERIFY(QTest::qWaitFor([&] { return !link.daemon->isConnected(); }));
            TaskWait::result(link.daemon->ensureIdentified());
            QVERIFY(link.waitSettled(2));
        }
        QTest::qWait(kQuietWindowMs);

        QCOMPARE(link.count("auth.identify"), identifications);
        QCOMPARE(link.count("auth.set_token"), identifications);
        QCOMPARE(link.count("config.get"), loads);
        QCOMPARE(link.count("profile.get"), loads);
        QCOMPARE(tokenReports.count(), reports);
        QVERIFY(link.daemon->isConnected());
    }

    void signOutIsReportedAndEndsTheLink()
    {
        RealIdentityLink link;
        TaskWait::result(link.identity.signInWithEmailAndPassword(kEmail, kPassword));
        QVERIFY(link.waitSettled(1));
        QSignalSpy tokenReports(&link.identity, &IdentityService::idTokenChanged);
        TaskWait::result(link.identity.signOut());
        QCOMPARE(tokenReports.count(), 1);
        QVERIFY(!link.daemon->isConnected());
        QCOMPARE(link.count("auth.identify"), 1);
    }
};

QUORVAL_TEST_MAIN(TestLinkIdentity)
#include "test_link_identity.moc"
