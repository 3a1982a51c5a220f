/*
 * Runs an update provider against a loopback HTTP server and checks what it keeps from the answer:
 * the latest version, a download address, whether an update is available and whether it was
 * dismissed. The two data-driven tests get their rows from the matching _data functions; the
 * others set up one scenario each. In the endpoint tests the server is told how to answer before
 * the check runs, and the assertions read the provider afterwards. Dismissal goes through the
 * preferences, which is how it passes from one provider to the next.
 */
#include "core/platform/preferences.h"
#include "core/providers/update_provider.h"
#include "support/loopback_http_server.h"
#include "core/timing.h"
#include "support/task_wait.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

#include <QCoroTask>
#include <QSignalSpy>

// The running version is 0.4.0 (the project's version).
class TestUpdateProvider : public QObject {
    Q_OBJECT

    // Fixtures are written with single quotes for readability.
    static QByteArray json(const char* text) { return QByteArray(text).replace('\'', '"'); }

    // Waits for the coroutine, so the assertions after this call see the state of a finished
    // check.
    static void check(UpdateProvider& provider) { TaskWait::result(provider.checkForUpdate()); }

private Q_SLOTS:
    // Expected values are relative to the running version. Were it raised to 0.4.1, "patch above"
    // would no longer be newer, so the rows must move with the project version.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch above") << "0.4.1" << true;
        QTest::newRow("major above, two parts") << "1.0" << true;
        QTest::newRow("same") << "0.4.0" << false;
        QTest::newRow("older") << "0.3.9" << false;
        QTest::newRow("missing part is 0") << "0.4" << false;
        QTest::newRow("build after plus dropped") << "0.4.0+7" << false;
        // The minor part decides here, 5 against 4, so the unreadable third part "0-beta" does not
        // matter.
        QTest::newRow("pre-release tag on a number") << "0.5.0-beta" << true;
        // "1-rc1" counts as 0 as a whole, which makes the remote 0.4.0, equal to the running
        // version.
        QTest::newRow("part that is not a number is 0") << "0.4.1-rc1" << false;
        QTest::newRow("fourth part ignored") << "0.4.0.1" << false;
        QTest::newRow("parts trimmed") << " 0 . 4 . 2 " << true;
        QTest::newRow("minor compared before patch") << "0.3.99" << false;
        QTest::newRow("not a version") << "abc" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        QCOMPARE(UpdateProvider::_isNewer(remote), newer);
    }

    void answerOfTheEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("latest"); // invalid: none
        QTest::addColumn<QString>("download"); // empty: none
        QTest::addColumn<bool>("available");

        const QVariant none;
        QTest::newRow("windows address first")
            << 200 << json("{'version':'0.5.0','url_windows':'https://dl.example/win.exe','url':'https://dl.example/'}")
            << QVariant("0.5.0") << "https://dl.example/win.exe" << true;
        QTest::newRow("empty windows address falls back to url")
            << 200 << json("{'version':'0.5.0','url_windows':'','url':'https://dl.example/any'}")
            << QVariant("0.5.0") << "https://dl.example/any" << true;
        QTest::newRow("no address: banner without download")
            << 200 << json("{'version':'0.5.0','notes':'Corrections'}")
            << QVariant("0.5.0") << "" << true;
        // A refused address costs only the download: the version is still announced and the update
        // stays available.
        QTest::newRow("plain http address refused")
            << 200 << json("{'version':'0.5.0','url':'http://dl.example/setup.exe'}")
            << QVariant("0.5.0") << "" << true;
        QTest::newRow("file address refused")
            << 200 << json("{'version':'0.5.0','url_windows':'file:///C:/setup.exe'}")
            << QVariant("0.5.0") << "" << true;
        QTest::newRow("same version announced")
            << 200 << json("{'version':'0.4.0','url':'https://dl.example/'}")
            << QVariant("0.4.0") << "https://dl.example/" << false;
        // The body alone would announce 9.0.0, so this row shows that the status decides.
        QTest::newRow("404") << 404 << json("{'version':'9.0.0'}") << none << "" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << none << "" << false;
        QTest::newRow("not an object") << 200 << json("['0.5.0']") << none << "" << false;
        QTest::newRow("version null") << 200 << json("{'version':null}") << none << "" << false;
        QTest::newRow("version not text") << 200 << json("{'version':5}") << none << "" << false;
        // Unlike a refused scheme, an address of the wrong type discards the whole answer, version
        // included.
        QTest::newRow("address not text")
            << 200 << json("{'version':'0.5.0','url':7}") << none << "" << false;
        // The byte 0xFF cannot occur in UTF-8, so the body is invalid although its JSON structure
        // is complete.
        QTest::newRow("malformed UTF-8")
            << 200 << QByteArray("{\"version\":\"0.5.\xff\"}") << none << "" << false;
    }

    void answerOfTheEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, latest);
        QFETCH(QString, download);
        QFETCH(bool, available);

        // Declared before the provider, so the provider is destroyed first and the preferences
        // outlive it.
        TempPreferences prefs;
        LoopbackHttpServer server;
        server.respond(status, body);
        UpdateProvider provider(server.url());
        check(provider);

        QCOMPARE(server.requestLines(), QStringList{QStringLiteral("GET /version")});
        // A failing QCOMPARE leaves the function, so the dereference below is reached only when a
        // version exists.
        QCOMPARE(provider.latestVersion().has_value(), latest.isValid());
        if (latest.isValid())
            QCOMPARE(*provider.latestVersion(), latest.toString());
        QCOMPARE(provider.downloadUrl().value_or(QString()), download);
        // value_or above turns a missing address and an empty one into the same text. This line
        // tells them apart: no download must be an empty optional.
        QVERIFY(!provider.downloadUrl() || !provider.downloadUrl()->isEmpty());
        QCOMPARE(provider.updateAvailable(), available);
    }

    // The listener accepts the connection and never answers: the check ends
    // after the response time-out and nothing is announced.
    void silentEndpointTimesOut()
    {
        TempPreferences prefs;
        LoopbackHttpServer server;
        server.staySilent();
        const ShortReadinessWaits shortWaits(0.1); // the 8 s time-outs in 0.8 s
        UpdateProvider provider(server.url());
        // Attached before the check, so a change signalled at any point of it would be counted.
        QSignalSpy changes(&provider, &UpdateProvider::changed);
        check(provider);

        // The request did arrive, so the empty result comes from the missing answer and not from a
        // failed connection.
        QCOMPARE(server.requestLines().size(), 1);
        QVERIFY(!provider.latestVersion());
        QVERIFY(!provider.updateAvailable());
        QCOMPARE(changes.count(), 0);
    }

    void dismissalIsKeptAcrossRuns()
    {
        TempPreferences prefs;
        LoopbackHttpServer server;
        server.respond(200, json("{'version':'0.5.0','url':'https://dl.example/'}"));

        {
            // Each block stands for one run: its provider is gone before the next one starts, and
            // only the preferences carry over.
            UpdateProvider provider(server.url());
            provider.dismiss(); // nothing announced yet: nothing happens
            QVERIFY(!Preferences::instance().contains(UpdateProvider::kDismissedVersionKey));
            check(provider);
            QVERIFY(provider.updateAvailable());
            // Created after the check, so the count of 1 belongs to the dismissal alone.
            QSignalSpy changes(&provider, &UpdateProvider::changed);
            provider.dismiss();
            QCOMPARE(changes.count(), 1);
            QVERIFY(provider.dismissed());
            QVERIFY(!provider.updateAvailable());
            check(provider); // one check per run
            QCOMPARE(server.requestLines().size(), 1);
        }

        prefs.reopen(); // as a new run would
        {
            UpdateProvider provider(server.url());
            check(provider);
            QVERIFY(provider.dismissed());
            QVERIFY(!provider.updateAvailable());
        }

        // The dismissal holds for 0.5.0 only; a later version is announced again.
        server.respond(200, json("{'version':'0.6.0'}"));
        {
            UpdateProvider provider(server.url());
            check(provider);
            QVERIFY(!provider.dismissed());
            QVERIFY(provider.updateAvailable());
        }
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the .moc include below is needed to supply its
// meta-object code.
QUORVAL_TEST_MAIN(TestUpdateProvider)
#include "test_update_provider.moc"
