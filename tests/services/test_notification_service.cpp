// Notifications go over a real private session bus (the test runs inside
// with-session-bus.sh) to a test server that owns the notification service.
// Every show is awaited to its end: a notification that was sent has then
// been answered, so the server has recorded it.
#include "core/platform/dbus_notifier.h"
#include "core/services/notification_service.h"
#include "support/notification_test_server.h"
#include "support/task_wait.h"
#include "support/test_main.h"

#include <memory>

namespace {
// One "a" is one UTF-16 unit and one character, so n is both the size() of the text and its
// visible length.
QString units(int n)
{
    return QString(n, u'a');
}
} // namespace

// The notification service is static, so its notifier and focus flag outlive a test; init() and
// cleanup() put them back around each one. A test that expects notifications starts the server
// first, then initialises the service, then shows and reads what the server received.
class TestNotificationService : public QObject {
    Q_OBJECT

    std::unique_ptr<NotificationTestServer> m_server;

    void startServer(QStringList capabilities = {QStringLiteral("body")})
    {
        m_server = std::make_unique<NotificationTestServer>(capabilities);
        QVERIFY(m_server->isRegistered());
    }

    // The notifier has to be set before init(), which works through it. The test server must
    // already be on the bus: after an init that finds no notification service, later shows send
    // nothing.
    static void initOnSessionBus()
    {
        NotificationService::setNotifier(std::make_unique<DBusNotifier>());
        TaskWait::result(NotificationService::init());
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the whole class, so a missing bus gives one clear message
    // instead of an error in each test.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run through with-session-bus.sh (ctest does)");
    }

    void init() { NotificationService::appFocused = false; }

    // Runs after failed tests too. The notifier goes before the server it talks to, and the next
    // test starts with neither.
    void cleanup()
    {
        NotificationService::setNotifier(nullptr);
        m_server.reset();
    }

    // Task and briefing texts get a space for each line feed, including the last one: "Martin\n"
    // becomes "Martin " and is not trimmed. File names pass unchanged and are not subject to the
    // 120-unit limit, as the 200-unit row shows.
    void showsTheThreeKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("task done, on one line")
            << "task" << QStringLiteral("Devis D-042 créé\npour Martin\n")
            << QStringLiteral("QUORVAL · Tâche terminée ✅")
            << QStringLiteral("Devis D-042 créé pour Martin ");
        QTest::newRow("file saved, unchanged")
            << "file" << QStringLiteral("relevé\nmars.pdf")
            << QStringLiteral("QUORVAL · Fichier créé 📄") << QStringLiteral("relevé\nmars.pdf");
        QTest::newRow("daily briefing, on one line")
            << "briefing" << QStringLiteral("3 factures en retard\n2 relances")
            << QStringLiteral("QUORVAL · Briefing du jour ☀️")
            << QStringLiteral("3 factures en retard 2 relances");
        QTest::newRow("a long file name is not cut")
            << "file" << units(200) << QStringLiteral("QUORVAL · Fichier créé 📄") << units(200);
    }

    void showsTheThreeKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, title);
        QFETCH(QString, body);
        startServer();
        // Capturing starts before the service is initialised, or its message would be missed.
        LogCapture log;
        initOnSessionBus();
        QVERIFY(log.contains(QStringLiteral("[NotificationService] Initialisé.")));

        if (kind == QLatin1String("task"))
            TaskWait::result(NotificationService::showTaskDone(input));
        else if (kind == QLatin1String("file"))
            TaskWait::result(NotificationService::showFileSaved(input));
        else
            TaskWait::result(NotificationService::showDailyBriefing(input));

        // The count is checked first because constFirst() needs a non-empty list.
        QCOMPARE(m_server->received().size(), 1);
        const auto& n = m_server->received().constFirst();
        QCOMPARE(n.appName, QStringLiteral("QUORVAL"));
        QCOMPARE(n.summary, title);
        QCOMPARE(n.body, body);
        QCOMPARE(n.replacesId, 0u); // always a new notification
        // An absent hint gives an invalid QVariant, which reads as false, so leaving the hint out
        // passes as well as sending false.
        QVERIFY(!n.hints.value(QStringLiteral("suppress-sound")).toBool());
    }

    // The limit is 120 UTF-16 units with the ellipsis included, so a cut text keeps at most 119
    // units of its own. When position 119 falls inside a character, the whole character goes.
    void longTextsAreCutBetweenCharacters_data()
    {
        const QString emoji = QStringLiteral("😀");         // two UTF-16 units
        const QString thumbs = QStringLiteral("👍🏽"); // four units, one character
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::newRow("120 units stay whole") << units(120) << units(120);
        QTest::newRow("121 units: 119 and an ellipsis") << units(121) << units(119) + u'…';
        QTest::newRow("emoji ending at 120") << units(118) + emoji << units(118) + emoji;
        // 118 + 2 + 1 = 121 units, one too many. The emoji fills units 119 and 120, so keeping 119
        // would split its surrogate pair; the text falls back to 118 units and the ellipsis.
        QTest::newRow("emoji across unit 119") << units(118) + emoji + u'b' << units(118) + u'…';
        // Also 121 units, but here the cut at 119 falls just before the emoji, so all 119 letters
        // stay.
        QTest::newRow("emoji after unit 119") << units(119) + emoji << units(119) + u'…';
        // 117 + 4 = 121 units. A cut at 119 would fall between the thumb and its skin tone: valid
        // UTF-16, yet half of one visible character, so both go.
        QTest::newRow("modified emoji across the cut") << units(117) + thumbs << units(117) + u'…';
        // 61 pairs make 122 units. The first 119 are 59 pairs (118) and one "a"; the ellipsis
        // makes 120.
        QTest::newRow("line feeds count as spaces")
            << QStringLiteral("a\n").repeated(61)
            << QStringLiteral("a ").repeated(59) + u'a' + u'…';
    }

    void longTextsAreCutBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        startServer();
        initOnSessionBus();
        TaskWait::result(NotificationService::showTaskDone(text));
        QCOMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().constFirst().body, body);
        // Looks at the expected text, so a new row that breaks the limit fails as well.
        QVERIFY(body.size() <= 120);
    }

    void nothingWhileFocusedNorLater()
    {
        startServer();
        initOnSessionBus();
        NotificationService::appFocused = true;
        TaskWait::result(NotificationService::showTaskDone(QStringLiteral("pendant le focus")));
        TaskWait::result(NotificationService::showFileSaved(QStringLiteral("pendant.pdf")));
        TaskWait::result(NotificationService::showDailyBriefing(QStringLiteral("pendant le focus")));
        QCOMPARE(m_server->received().size(), 0);

        // Gaining focus drops notifications rather than delaying them: once it is lost, the count
        // is 1, not 4, and the one received is the new file.
        NotificationService::appFocused = false;
        TaskWait::result(NotificationService::showFileSaved(QStringLiteral("après.pdf")));
        QCOMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().constFirst().body, QStringLiteral("après.pdf"));
    }

    void nothingAfterAFailedInit_data()
    {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("no notification service on the bus") << true;
        QTest::newRow("no bus") << false;
    }

    // The first row has a working bus on which this test has not started a server yet; the second
    // has a connection that never opened. Both must end the same way: init() completes, one error
    // is logged and the service stays off.
    void nothingAfterAFailedInit()
    {
        QFETCH(bool, withBus);
        LogCapture log;
        NotificationService::setNotifier(std::make_unique<DBusNotifier>(
            withBus ? QDBusConnection::sessionBus()
                    : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                    QStringLiteral("no-bus"))));
        TaskWait::result(NotificationService::init());
        QCOMPARE(log.count(QStringLiteral("[NotificationService] Erreur init : ")), 1);
        QVERIFY(!log.contains(QStringLiteral("Initialisé.")));

        // Even with a server now present the shows must send nothing, since init() is not tried
        // again. The log count stays at 1, so they are silent in the log too.
        startServer(); // the service appears later in the run
        TaskWait::result(NotificationService::showTaskDone(QStringLiteral("fini")));
        TaskWait::result(NotificationService::showFileSaved(QStringLiteral("a.pdf")));
        TaskWait::result(NotificationService::showDailyBriefing(QStringLiteral("bonjour")));
        QCOMPARE(m_server->received().size(), 0);
        QCOMPARE(log.count(QStringLiteral("[NotificationService]")), 1);
        // Qt keeps a named connection until it is closed by name. Only the second row opened this
        // one.
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }

    void aRefusedNotificationIsLogged()
    {
        startServer();
        initOnSessionBus();
        // The refusal is set after a successful init, so it is the show itself that fails.
        // Awaiting it still ends normally and the D-Bus error name goes to the log.
        m_server->failNotifyWith(QStringLiteral("org.freedesktop.Notifications.Error.Busy"));
        LogCapture log;
        TaskWait::result(NotificationService::showTaskDone(QStringLiteral("fini")));
        QVERIFY(log.contains(QStringLiteral(
            "[NotificationService] Erreur show : org.freedesktop.Notifications.Error.Busy")));
    }

    // Both rows send the same text. It is escaped just when the server announces "body-markup";
    // otherwise the user would see the entities literally.
    void markupIsEscapedForServicesThatReadIt_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain body")
            << QStringList{QStringLiteral("body")} << QStringLiteral("<b>Marge</b> < 5 % & TVA");
        QTest::newRow("body markup")
            << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
            << QStringLiteral("&lt;b&gt;Marge&lt;/b&gt; &lt; 5 % &amp; TVA");
    }

    void markupIsEscapedForServicesThatReadIt()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        // The capabilities are in place before the notifier is initialised, so it finds them
        // whenever it asks.
        startServer(capabilities);
        initOnSessionBus();
        // A file name is otherwise shown unchanged, so any difference in the body comes from
        // escaping.
        TaskWait::result(
            NotificationService::showFileSaved(QStringLiteral("<b>Marge</b> < 5 % & TVA")));
        QCOMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().constFirst().body, body);
    }
};

QUORVAL_TEST_MAIN(TestNotificationService)
#include "test_notification_service.moc"
