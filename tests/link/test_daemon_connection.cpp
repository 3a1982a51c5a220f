// The connection side of the daemon link against the test peer: the
// address, the shared connect, the local start, the heartbeat, address
// changes, account changes, and the mended faults of opening and
// identification.

#include "core/build_config.h"
#include "core/log.h"
#include "link_fixture.h"
#include "support/readiness_waits.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

using namespace std::chrono_literals;

namespace {

// The tests about the heartbeat: its 25 s periods in 1 s, the link's
// opening (15 s) in 0.6 s.
constexpr double kHeartbeatScale = 0.04;

// Port 0 lets the system pick the number. The probe closes as it goes out of scope, so nothing
// listens on the returned port: a first connect there is refused until a test puts a peer on it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A stand-in daemon executable: records the folder it was started in.
QString writeStandInDaemon(const QString& folder)
{
    // The script writes to a relative path, so "started" lands in whatever folder the launcher
    // chose as working directory, and its text names that folder. One file thus proves both that
    // the script ran and where.
    const QString path = folder + QStringLiteral("/pelumar_daemon");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\npwd > started\n");
    f.close();
    // A file made by QFile carries no execute permission; without this bit the system would refuse
    // to start the script.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// Most slots build their own LinkFixture, so no connection, preference or script passes from one
// test to the next. An empty uid in its options keeps the provider from seeing an account when it
// is made; such tests sign in afterwards and call connect() themselves, which puts the start of
// the attempt in their hands. Objects that shorten waits are declared before the fixture wherever
// the opening must run under them too.
class TestDaemonConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The three settings are text columns because the slot stores them as text. An empty host
    // stands for a row that stores nothing at all.
    void addressFromPreferences_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("tls");
        QTest::addColumn<QString>("url");
        QTest::newRow("tls, 443 left out") << "h" << "443" << "true" << "wss://h/ws";
        QTest::newRow("tls, other port") << "h" << "8443" << "true" << "wss://h:8443/ws";
        QTest::newRow("plain, 443 written") << "127.0.0.1" << "443" << "false" << "ws://127.0.0.1:443/ws";
        // The tail expected from the built-in defaults: with TLS on by default it is "/ws" alone,
        // otherwise the default port comes first, as in ":<port>/ws".
        const QString defaultTail = QStringLiteral("%1/ws").arg(BuildConfig::defaultDaemonTls ? QString()
                                                                : QStringLiteral(":%1").arg(BuildConfig::defaultDaemonPort));
        const QString scheme = BuildConfig::defaultDaemonTls ? QStringLiteral("wss://") : QStringLiteral("ws://");
        // A wrong type stops the reading: the host read so far stays, the rest defaults.
        QTest::newRow("bad port keeps host") << "h" << "abc" << "true" << scheme + "h" + defaultTail;
        QTest::newRow("nothing stored") << "" << "" << ""
                                        << scheme + QString::fromUtf8(BuildConfig::defaultDaemonHost) + defaultTail;
    }
    void addressFromPreferences()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, tls);
        QFETCH(QString, url);
        // Declared before the provider, so it is destroyed after it: the provider sees the
        // temporary preferences for its whole life.
        TempPreferences prefs;
        if (!host.isEmpty()) {
            // Stored as text, as an INI file gives them back in a new run.
            Preferences::instance().setString(QStringLiteral("daemon_host"), host);
            Preferences::instance().setString(QStringLiteral("daemon_port"), port);
            Preferences::instance().setString(QStringLiteral("daemon_use_tls"), tls);
        }
        FakeIdentity nobody;
        DaemonProvider daemon(&nobody);
        // Polled, not compared once: the stored address need not have been read by the time the
        // constructor returns.
        QTRY_COMPARE(daemon.daemonUrl(), url);
    }

    // The second connect() is called while the first is still under way and must join it. Separate
    // attempts would show at the peer as a second connection or a second ping, hence both counts.
    void concurrentConnectsShareOneAttempt()
    {
        LinkFixture link({.uid = QString()});
        link.identity.signIn(QStringLiteral("uid-1")); // no account reaction: the provider subscribed to nobody yet
        auto first = link.daemon->connect();
        auto second = link.daemon->connect();
        TaskWait::result(std::move(first));
        TaskWait::result(std::move(second));
        QVERIFY(link.daemon->isConnected());
        QCOMPARE(link.peer.connectionsAccepted(), 1);
        QCOMPARE(link.peer.countOf(QStringLiteral("ping")), 1);
    }

    void localStartLaunchesOnceThenRetriesUntilUp()
    {
        const quint16 port = freePort();
        LinkFixture link({.uid = QString(), .port = port});
        writeStandInDaemon(link.launchDir.path());
        // A second peer beside the fixture's own, which listens on another port and plays no part
        // here. It stays closed until the launch is logged, so a connection it accepts can only
        // come after the launch.
        DaemonPeer daemonOnceStarted;
        int launches = 0;
        // The stand-in "daemon" comes up when the link reports having started it.
        Log::setSink([&](const QString& line) {
            // Echoed so that the lines still show in the test output while this sink takes them.
            std::fprintf(stderr, "%s\n", qPrintable(line));
            if (line.contains(QStringLiteral("Daemon lancé (detached) ✓"))) {
                ++launches;
                daemonOnceStarted.listen(port);
            }
        });
        link.identity.signIn(QStringLiteral("uid-1"));
        TaskWait::result(link.daemon->connect());
        // The sink refers to locals of this slot. It is removed before the checks because a
        // failing QVERIFY or QCOMPARE returns at once, and a later log line would then reach dead
        // variables.
        Log::setSink(nullptr);

        QVERIFY(link.daemon->isConnected());
        QCOMPARE(launches, 1);
        QCOMPARE(daemonOnceStarted.connectionsAccepted(), 1);
        QFile started(link.launchDir.filePath(QStringLiteral("started")));
        // The script runs in a process of its own and may finish after the link is up. The size is
        // polled as well, since the shell creates the file before pwd has written to it.
        QTRY_VERIFY(started.exists() && started.size() > 0);
        started.open(QIODevice::ReadOnly);
        // Both sides are made canonical: a temporary folder may be reached through a symbolic
        // link, and pwd may then print another spelling of the same place.
        QCOMPARE(QFileInfo(QString::fromUtf8(started.readAll().trimmed())).canonicalFilePath(),
                 QFileInfo(link.launchDir.path()).canonicalFilePath());
    }

    // With no executable in the launch folder there is nothing to wait for, so connect() must end
    // after one attempt. It returns normally even so: callers learn of the failure from
    // isConnected().
    void localStartWithoutExecutableMakesOneAttempt()
    {
        const quint16 port = freePort();
        LinkFixture link({.uid = QString(), .port = port});
        QTRY_COMPARE(link.daemon->port(), int(port)); // the stored address is read
        link.identity.signIn(QStringLiteral("uid-1"));
        LogCapture logs;
        int notifications = 0;
        // Connected only after the address has been read and the account signed in, so the count
        // covers what connect() itself reports.
        QObject::connect(link.daemon.get(), &DaemonProvider::changed, [&] { ++notifications; });
        TaskWait::result(link.daemon->connect());
        QVERIFY(!link.daemon->isConnected());
        QCOMPARE(logs.count(QStringLiteral("pelumar_daemon introuvable parmi : ")), 1);
        QVERIFY(logs.contains(link.daemon->launchCandidates().join(QStringLiteral(", "))));
        QCOMPARE(notifications, 1); // one failed attempt, one notification
    }

    // The peer sends no ping by itself, so each period of about 1 s counts as missed. The third
    // miss drops the link, fails what is pending and starts a reconnection that needs no caller.
    void heartbeatMissedThreeTimesReconnects()
    {
        // Has to exist before the fixture, whose link starts its waits as soon as it opens.
        const ShortReadinessWaits shortHeartbeat(kHeartbeatScale);
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        link.peer.replyNever(QStringLiteral("devis.list"));
        // The time-out must outlast three missed periods, or the request would end by itself: even
        // at 0.04, 600 s leaves 24 s against about 3 s.
        auto pending =
            link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object(), 600s);
        // This is the text for a link that drops itself; when the peer closes, pending requests
        // fail with "Connexion WebSocket fermée" instead.
        QCOMPARE(TaskWait::failureText(std::move(pending), 30000),
                 QStringLiteral("Exception: Connexion fermée"));
        // Only the first five lines are compared, in order; the reconnection that follows may log
        // more.
        QCOMPARE(logs.lines().mid(0, 5),
                 (QStringList{"[DaemonProvider] Heartbeat manqué (1/3)", "[DaemonProvider] Heartbeat manqué (2/3)",
                              "[DaemonProvider] Heartbeat manqué (3/3)",
                              "[DaemonProvider] 3 pings manqués → reconnexion auto",
                              "[DaemonProvider] Reconnexion en arrière-plan..."}));
        QVERIFY(link.peer.waitForClients(1));
        QTRY_VERIFY_WITH_TIMEOUT(link.daemon->isConnected(), 20000);
        // The first connection and exactly one reconnection.
        QCOMPARE(link.peer.connectionsAccepted(), 2);
    }

    // The count is brought to 2 of 3 before a ping arrives. If the ping did not reset it, the next
    // miss would read 3/3 and the link would drop.
    void pingResetsTheMissedCount()
    {
        const ShortReadinessWaits shortHeartbeat(kHeartbeatScale);
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("Heartbeat manqué (2/3)")), 20000);
        link.peer.sendPing();
        // The pong shows that the ping has been handled; only then may the log be cleared, so that
        // the next missed line belongs to the new count.
        QTRY_VERIFY(link.peer.countOf(QStringLiteral("pong")) == 1);
        logs.clear();
        QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("Heartbeat manqué")), 20000);
        QCOMPARE(logs.lines().first(), QStringLiteral("[DaemonProvider] Heartbeat manqué (1/3)"));
        QCOMPARE(link.peer.connectionsAccepted(), 1);
    }

    void setDaemonUrl_data()
    {
        QTest::addColumn<bool>("sameAddress");
        QTest::newRow("same address keeps the link") << true;
        QTest::newRow("other address disconnects") << false;
    }
    void setDaemonUrl()
    {
        QFETCH(bool, sameAddress);
        LinkFixture link;
        QVERIFY(link.waitReady());
        // Nothing has to listen on the other port: setDaemonUrl stores the address and drops the
        // old link but opens no new one.
        const int newPort = sameAddress ? link.peer.port() : link.peer.port() + 1;
        TaskWait::result(link.daemon->setDaemonUrl(QStringLiteral("127.0.0.1"), newPort, false));
        QCOMPARE(link.daemon->isConnected(), sameAddress);
        QCOMPARE(link.daemon->daemonUrl(), QStringLiteral("ws://127.0.0.1:%1/ws").arg(newPort));
        // The fallbacks, -1 here and true below, differ from the expected values, so a setting
        // that was never stored fails the check.
        QCOMPARE(Preferences::instance().getInt(QStringLiteral("daemon_port")).value_or(-1), qint64(newPort));
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("daemon_use_tls")).value_or(true), false);
        // It never connects by itself.
        QCOMPARE(link.peer.connectionsAccepted(), 1);
    }

    void signOutDisconnectsAndForgets()
    {
        LinkFixture link;
        // Scripted before waitReady because session.list is part of what a fresh link sends; set
        // later, the answer would come too late to fill the sessions.
        link.peer.replyOk(QStringLiteral("session.list"),
                          Json{{"sessions", {{{"id", "s1"}, {"title", "Devis"}}}}, {"active_id", "s1"}});
        QVERIFY(link.waitReady());
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s1"));
        link.identity.signOut();
        // Checked without any wait: the link must be down by the time signOut() returns.
        QVERIFY(!link.daemon->isConnected());
        QCOMPARE(link.daemon->identifiedUid(), QString());
        QVERIFY(link.daemon->sessions().empty());
        // "default" is the session id in use when no session is known, so s1 must not outlive its
        // account.
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("default"));
    }

    void anotherAccountReconnectsOnce()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        // Frames from this index on belong to the second account; without it the wait below would
        // find the identification of uid-1.
        const int from = int(link.peer.frames().size());
        link.identity.signIn(QStringLiteral("uid-2"), QStringLiteral("token-b"));
        const Json identify = link.peer.waitForMethod(QStringLiteral("auth.identify"), from);
        QCOMPARE(JsonUtil::textOr(identify["params"], "uid"), QStringLiteral("uid-2"));
        QVERIFY(link.waitReady());
        QCOMPARE(link.peer.connectionsAccepted(), 2);
        QCOMPARE(link.daemon->identifiedUid(), QStringLiteral("uid-2"));
    }

    // --- mended faults ---

    void openingThatNeverCompletesGivesUp()
    {
        // Readiness waits keep their full length under the ordinary test scale, so without this
        // object the slot would sit through the whole 15 s.
        const ShortReadinessWaits shortOpening;
        SilentListener silent;
        QVERIFY(silent.listen());
        LinkFixture link({.uid = QString(), .port = silent.serverPort()});
        link.identity.signIn(QStringLiteral("uid-1"));
        LogCapture logs;
        // Both callers join one attempt and both must be released when it gives up, without an
        // exception; the listener then counts a single connection.
        auto first = link.daemon->connect();
        auto second = link.daemon->connect();
        TaskWait::result(std::move(first));
        TaskWait::result(std::move(second));
        QVERIFY(!link.daemon->isConnected());
        QCOMPARE(silent.accepted(), 1);
        // The text gives the nominal 15 s although the wait was shortened: messages do not follow
        // the scale.
        QVERIFY(logs.contains(QStringLiteral("Ouverture du socket sans réponse après 15s")));
    }

    // A busy machine: the test's own thread stalls while the socket opens,
    // for longer than the test scale leaves of the opening's time. The
    // opening waits on readiness, which the scale does not shorten: the
    // link comes up.
    void aSlowOpeningIsWaitedFor()
    {
        LinkFixture link({.uid = QString()});
        link.identity.signIn(QStringLiteral("uid-1"));
        LogCapture logs;
        auto attempt = link.daemon->connect();
        // msleep runs no events, unlike QTest::qWait. When the loop turns again, twice the scaled
        // opening time has passed, so a timer set to the scaled length would already be due and
        // would end the attempt.
        QThread::msleep(2 * quint64(Timing::scaled(DaemonProvider::kOpenTimeout).count()));
        TaskWait::result(std::move(attempt));
        QVERIFY(link.daemon->isConnected());
        QVERIFY(!logs.contains(QStringLiteral("sans réponse")));
        QCOMPARE(link.peer.connectionsAccepted(), 1);
    }

    void disconnectWinsOverAnAttempt_data()
    {
        QTest::addColumn<bool>("duringHandshake");
        QTest::newRow("socket still opening") << true;
        QTest::newRow("socket open, ping pending") << false;
    }
    // Signing out must end an attempt in either of its two waits. The silent listener holds it in
    // the opening; the peer, told never to answer ping, holds it just after.
    void disconnectWinsOverAnAttempt()
    {
        QFETCH(bool, duringHandshake);
        SilentListener silent;
        QVERIFY(silent.listen());
        LinkFixture link({.uid = QString(), .port = duringHandshake ? int(silent.serverPort()) : -1});
        link.peer.replyNever(QStringLiteral("ping"));
        link.identity.signIn(QStringLiteral("uid-1"));
        LogCapture logs;
        // Goes up only when connect() has returned, so the check after signOut() can tell an
        // immediate release from a later time-out.
        int connects = 0;
        auto attempt = [&]() -> QCoro::Task<> {
            co_await link.daemon->connect();
            ++connects;
        }();
        // Waits until the attempt has really reached the phase under test; signing out sooner
        // would make both rows test the same moment.
        if (duringHandshake)
            QTRY_COMPARE(silent.accepted(), 1);
        else
            QVERIFY(!link.peer.waitForMethod(QStringLiteral("ping")).is_null());
        link.identity.signOut(); // the account reaction disconnects
        QCOMPARE(connects, 1); // at once, not at the opening's or the ping's time-out
        TaskWait::result(std::move(attempt));
        QVERIFY(!logs.contains(QStringLiteral("sans réponse")));
        QVERIFY(!link.daemon->isConnected());
        // And it stays down: nothing retries for the signed-out account.
        QCOMPARE(TaskWait::failureText(link.daemon->sendMcpRequest(QStringLiteral("crm.list"), Json::object())),
                 QStringLiteral("Exception: Daemon non connecté"));
        // One connection over both listeners: the silent one has it in the first row, the peer in
        // the second, and no retry adds another.
        QCOMPARE(silent.accepted() + link.peer.connectionsAccepted(), 1);
    }

    void tokenTravelsOnlyOnProtectedLinks()
    {
        // "127.1" reaches 127.0.0.1 but is not one of the local host names:
        // a plain ws:// link to it counts as remote.
        LinkFixture link({.host = QStringLiteral("127.1")});
        LogCapture logs;
        // No auth.set_token goes out on such a link, so waiting for one, as waitReady does by
        // default, would fail.
        QVERIFY(link.waitReady(false));
        // The whole frame is compared, so a token key fails it even with an empty or null value.
        QCOMPARE_JSON(*link.peer.frameOf(QStringLiteral("auth.identify")),
                 Json({{"method", "auth.identify"}, {"params", {{"uid", "uid-1"}}}}));
        QCOMPARE(link.peer.countOf(QStringLiteral("auth.set_token")), 0);
        // Leaving the token out is logged, but the token's text must not be: searching for
        // "token-1" also catches refreshed forms such as "token-1-r1".
        QVERIFY(logs.contains(QStringLiteral("non chiffré")));
        for (const QString& line : logs.lines())
            QVERIFY2(!line.contains(QStringLiteral("token-1")), qPrintable(line));
    }

    // In the expected frames "token-1-r1" is the first refresh of "token-1". The fallback order is
    // refreshed token, cached token, uid alone; no row stops the connection.
    void identificationToken_data()
    {
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<bool>("refreshHangs");
        QTest::addColumn<bool>("cachedFails");
        QTest::addColumn<QString>("identification");
        QTest::newRow("refreshed") << false << false << false
                                   << R"({"method":"auth.identify","params":{"uid":"uid-1","token":"token-1-r1"}})";
        QTest::newRow("refresh fails: cached") << true << false << false
                                               << R"({"method":"auth.identify","params":{"uid":"uid-1","token":"token-1"}})";
        QTest::newRow("refresh hangs: cached") << false << true << false
                                               << R"({"method":"auth.identify","params":{"uid":"uid-1","token":"token-1"}})";
        QTest::newRow("no token at all: uid alone") << true << false << true
                                                    << R"({"method":"auth.identify","params":{"uid":"uid-1"}})";
    }
    void identificationToken()
    {
        QFETCH(bool, refreshFails);
        QFETCH(bool, refreshHangs);
        QFETCH(bool, cachedFails);
        QFETCH(QString, identification);
        LinkFixture link({.uid = QString()});
        link.identity.refreshFails = refreshFails;
        link.identity.refreshHangs = refreshHangs;
        link.identity.cachedFails = cachedFails;
        link.identity.signIn(QStringLiteral("uid-1"));
        // The 8 s wait for a refreshed token in 0.8 s, the opening's 15 s in 1.5 s.
        std::optional<ShortReadinessWaits> shortWaits;
        // Only the hanging row has a wait to shorten. The optional keeps the object alive to the
        // end of the slot, where a plain local inside the if would end at once.
        if (refreshHangs)
            shortWaits.emplace(0.1);
        TaskWait::result(link.daemon->connect());
        QVERIFY(link.daemon->isConnected());
        QVERIFY(link.peer.waitForFrames(2));
        // Frame 0 is the ping, frame 1 the identification. Raw text is compared, so the key order
        // counts too.
        QCOMPARE(link.peer.frames().at(1), identification);
    }

    void eachReportedTokenChangeIdentifiesOnceMore()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        QCOMPARE(link.peer.countOf(QStringLiteral("auth.identify")), 1);
        const int from = int(link.peer.frames().size());
        link.identity.changeToken(QStringLiteral("token-2")); // a renewal of the identity layer
        const Json identify = link.peer.waitForMethod(QStringLiteral("auth.identify"), from);
        QCOMPARE(JsonUtil::textOr(identify["params"], "uid"), QStringLiteral("uid-1"));
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("auth.set_token"), from).is_null());
        // The link's own forced refreshes report nothing: nothing follows.
        for (int i = 0; i < 5; ++i)
            link.request(QStringLiteral("probe"));
        // One from the fresh link and one from the change. If the link's own refreshes were
        // reported as changes, each would set off another round, and the five round trips above
        // give such frames time to show.
        QCOMPARE(link.peer.countOf(QStringLiteral("auth.identify")), 2);
        QCOMPARE(link.peer.countOf(QStringLiteral("auth.set_token")), 2);
        QCOMPARE(link.peer.connectionsAccepted(), 1);
    }

    // Between the drop and the new connection the link waits, and the account can vanish
    // meanwhile. The reconnection has to look again after the pause and give up, which it logs as
    // "Reconnexion annulée".
    void signOutDuringTheHeartbeatPauseWins()
    {
        const ShortReadinessWaits shortHeartbeat(kHeartbeatScale);
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        // No pings: three periods later the link drops and pauses before connecting again.
        QVERIFY(QTest::qWaitFor(
            [&] { return logs.contains(QStringLiteral("Reconnexion en arrière-plan...")); },
            20000));
        QVERIFY(!link.daemon->isConnected());
        link.identity.signOut();
        QVERIFY(
            QTest::qWaitFor([&] { return logs.contains(QStringLiteral("Reconnexion annulée")); }));
        QVERIFY(!link.daemon->isConnected());
        QCOMPARE(link.peer.connectionsAccepted(), 1);
        QCOMPARE(TaskWait::failureText(
                     link.daemon->sendMcpRequest(QStringLiteral("crm.list"), Json::object())),
                 QStringLiteral("Exception: Daemon non connecté"));
    }

    void ensureIdentifiedConnectsWhenDown()
    {
        LinkFixture link({.uid = QString()});
        link.identity.signIn(QStringLiteral("uid-1"));
        TaskWait::result(link.daemon->ensureIdentified());
        QVERIFY(link.daemon->isConnected());
        QCOMPARE(link.daemon->identifiedUid(), QStringLiteral("uid-1"));
        link.request(QStringLiteral("probe"));
        // The probe was written after the identification on the same socket, so once it is
        // answered a second identification sent before it would already be counted.
        QCOMPARE(link.peer.countOf(QStringLiteral("auth.identify")), 1); // not sent twice
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated meta-object code has to be
// included here, after the class; without it the program does not link.
QUORVAL_TEST_MAIN(TestDaemonConnection)
#include "test_daemon_connection.moc"
