// The conversation holder against the daemon test peer, on shortened
// timings; notifications go over a private session bus to a test server.
#include "chat_fixture.h"
#include "core/clock.h"
#include "core/platform/dbus_notifier.h"
#include "core/services/notification_service.h"
#include "support/notification_test_server.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Titles as the user sees them; the tests expect them in front of the "|" that
// Notifications::shown puts between title and body.
const QString kTaskDone = QStringLiteral("QUORVAL · Tâche terminée ✅");
const QString kBriefingTitle = QStringLiteral("QUORVAL · Briefing du jour ☀️");

// The form in which sendMessage takes images: a list of maps, each with its base64 data and its
// mime type.
QVariantList oneImage()
{
    return {QVariantMap{{QStringLiteral("data"), QStringLiteral("iVBORw0K")},
                        {QStringLiteral("mime"), QStringLiteral("image/png")}}};
}

// Sends the service's notifications to a test server for the life of the object. The server is a
// member, so it exists before the constructor body sets up the notifier and is destroyed only
// after the destructor body has removed it.
struct Notifications {
    NotificationTestServer server;
    Notifications()
    {
        NotificationService::setNotifier(std::make_unique<DBusNotifier>());
        TaskWait::result(NotificationService::init());
        // A static flag that outlives this object, so it is set afresh each time and does not
        // depend on what an earlier test left.
        NotificationService::appFocused = false;
    }
    ~Notifications() { NotificationService::setNotifier(nullptr); }
    // One line per notification received, as "title|body", in the server's order.
    QStringList shown() const
    {
        QStringList out;
        for (const auto& n : server.received())
            out << n.summary + u'|' + n.body;
        return out;
    }
};

// Sets the current date, at 08:30, until the object is destroyed. A second one made while the
// first still lives takes over from it, which theBriefingComesOnceADay uses to move on to the next
// day.
struct Today {
    explicit Today(QDate date)
    {
        Clock::setNowSource([date] { return QDateTime(date, QTime(8, 30)); });
    }
    ~Today() { Clock::setNowSource(nullptr); }
};

} // namespace

// Each test builds its own ChatFixture and first checks that it is ready. Replies are either
// scripted (replyOk, replyError) or withheld with hold and let go by release, whose index follows
// the order of arrival. send returns at once, while sendMessage gives a task to wait for.
// Conversation rows read "type|text|tool status|tool detail", with empty ends for rows that are
// not tools. A frame count taken beforehand limits later searches to what was sent after it.
class TestChatProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots and runs none of them if it fails. Without a
    // session bus the notification checks could not succeed.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void anExchangeGoesToTheAgentAndComesBack()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        // Withholding the reply keeps the exchange open, so the state in between can be checked.
        f.hold(QStringLiteral("agent.chat"));
        const int from = int(f.peer.frames().size());

        f.chat->send(QStringLiteral("  Fais-moi un devis pour Martin  "));
        // The text is trimmed and shown as soon as it is sent, before the agent has answered.
        QCOMPARE(f.conversation(),
                 QStringList{QStringLiteral("user|Fais-moi un devis pour Martin||")});
        QVERIFY(f.chat->isThinking());
        QVERIFY(f.waitHeld(1));
        QCOMPARE_JSON(f.held[0]["params"], (Json{{"message", "Fais-moi un devis pour Martin"}}));
        // The first message of a conversation also gives the session its title, in a request of
        // its own beside agent.chat.
        const Json rename = f.peer.waitForMethod(QStringLiteral("session.rename"), from);
        QCOMPARE_JSON(rename["params"],
                      (Json{{"id", "default"}, {"title", "Fais-moi un devis pour Martin"}}));

        f.release(0, QStringLiteral("Devis **D-042** créé."));
        QVERIFY(f.waitIdle());
        QCOMPARE(f.last(), QStringLiteral("agent|Devis **D-042** créé.||"));
        // The notification crosses the bus after the reply has been shown, so it is waited for and
        // not read at once.
        QVERIFY(QTest::qWaitFor([&] { return !n.shown().isEmpty(); }));
        QCOMPARE(n.shown(), QStringList{kTaskDone + QStringLiteral("|Devis **D-042** créé.")});

        // Kept under the account and the session.
        const Json stored = Json::parse(
            f.stored(QStringLiteral("chat_history_uid-1_default")).value().toStdString());
        // The question and the reply: an exchange without tools leaves two stored messages.
        QCOMPARE(stored.size(), size_t(2));
        QCOMPARE_JSON(stored[1]["text"], Json("Devis **D-042** créé."));
    }

    void blankTextSendsNothingAndOfflineShowsWhy()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        const int frames = int(f.peer.frames().size());
        // Nothing is left after trimming and there are no images, so neither a message nor a
        // request results.
        TaskWait::result(f.chat->sendMessage(QStringLiteral(" \n\t ")));
        QVERIFY(f.chat->messages().empty());

        f.daemon->disconnect();
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        // Offline, the error is the only row: the typed text is not added to the conversation.
        QCOMPARE(f.conversation(),
                 QStringList{QStringLiteral(
                     "error|Le daemon n'est pas connecté. Revenez à l'accueil et cliquez sur "
                     "\"Connecter le Daemon\".||")});
        QVERIFY(!f.chat->isThinking());
        // Counted from the frames noted at the start, so the blank text and the offline attempt
        // are both covered.
        QCOMPARE(f.peer.methods().mid(frames).count(QStringLiteral("agent.chat")), 0);
    }

    void imagesOnly()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Je vois une facture."}});
        const int from = int(f.peer.frames().size());
        QVariantList images = oneImage();
        images << QVariantMap{{QStringLiteral("mime"), QStringLiteral("image/jpeg")}}; // no data
        // Without text, images are enough for a message. Two texts stand in: one is shown in the
        // conversation, the other goes to the agent.
        TaskWait::result(f.chat->sendMessage(QString(), images));

        const ChatMessage user = f.chat->messages().front();
        QCOMPARE(user.text(), QStringLiteral("(image jointe)"));
        // Only the image with data is kept on the message, whereas the request below carries both
        // maps as they were given.
        QCOMPARE(user.images().value_or(QStringList()), QStringList{QStringLiteral("iVBORw0K")});
        QCOMPARE_JSON(
            f.peer.frameOf(QStringLiteral("agent.chat"), from)->at("params"),
            Json::parse(
                R"j({"message":"(analyse ces images)","images":[{"data":"iVBORw0K","mime":"image/png"},{"mime":"image/jpeg"}]})j"));
        QCOMPARE_JSON(
            f.peer.waitForMethod(QStringLiteral("session.rename"), from)["params"]["title"],
            Json(""));

        // Reloaded, the message has its text and no images.
        TaskWait::result(f.chat->loadHistory());
        QCOMPARE(f.chat->messages().front().text(), QStringLiteral("(image jointe)"));
        QVERIFY(!f.chat->messages().front().images());
    }

    void theFirstMessageNamesTheSession_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString fifty = QStringLiteral("Relance facture F-2026-014 pour Durand menuiseries");
        // The rows below rest on this length; a change to the sentence that alters it fails here
        // first.
        QVERIFY(fifty.size() == 50);
        QTest::newRow("50 characters whole") << fifty << fifty;
        // One character over 50 gives the first 47 and an ellipsis.
        QTest::newRow("51 characters cut") << fifty + u's' << fifty.left(47) + u'…';
    }

    void theFirstMessageNamesTheSession()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "D'accord."}});
        const int from = int(f.peer.frames().size());
        TaskWait::result(f.chat->sendMessage(text));
        // The rename is not part of the awaited exchange, so it is waited for on its own.
        QCOMPARE_JSON(
            f.peer.waitForMethod(QStringLiteral("session.rename"), from)["params"]["title"],
            Json(toStd(title)));

        // The second message does not rename; after a clear the next one does.
        const int second = int(f.peer.frames().size());
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Et ensuite ?")));
        // The round trip gives a wrongly sent rename time to reach the peer; without it the check
        // below could pass too early.
        f.roundTrip();
        QVERIFY(!f.peer.frameOf(QStringLiteral("session.rename"), second));
        // An empty conversation makes the next message a first message again.
        f.chat->clearHistory();
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Nouveau sujet")));
        // Searching from "second" passes over the rename of the first message, which would
        // otherwise be found first.
        QCOMPARE_JSON(
            f.peer.waitForMethod(QStringLiteral("session.rename"), second)["params"]["title"],
            Json("Nouveau sujet"));
    }

    void failuresBecomeTheirMessage_data()
    {
        QTest::addColumn<QString>("daemonError");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key missing")
            << "Variable GEMINI_API_KEY absente"
            << "⚙️ Clé API Gemini non configurée dans le daemon.\nCréez .env depuis "
               ".env.example et relancez le daemon.";
        // The text matches two cases, and the key message is expected: the test for "invalide" has
        // to come before the one for the quota.
        QTest::newRow("invalide wins over quota")
            << "Clé invalide, quota inconnu"
            << "🔑 Clé API Gemini invalide ou expirée.\nVérifiez "
               "GEMINI_API_KEY dans votre fichier .env.";
        // The status number is enough; the word quota does not appear in this error.
        QTest::newRow("quota")
            << "HTTP 429"
            << "⏳ Quota Gemini atteint. Attendez quelques instants avant de réessayer.";
        QTest::newRow("lost connection")
            << "connexion interrompue"
            << "🔌 Connexion au daemon perdue. Rechargez la page ou relancez le daemon.";
        // The match depends on case. "Connexion" with a capital falls through to the general form,
        // a cross followed by the daemon's own text.
        QTest::newRow("capital Connexion is not a match") << "Connexion WebSocket fermée"
                                                          << "❌ Connexion WebSocket fermée";
        QTest::newRow("anything else") << "Outil indisponible"
                                       << "❌ Outil indisponible";
    }

    void failuresBecomeTheirMessage()
    {
        QFETCH(QString, daemonError);
        QFETCH(QString, shown);
        // The wording is checked directly first, then through a whole exchange, where it must
        // arrive unchanged in an error row.
        QCOMPARE(ChatProvider::_friendlyError(daemonError), shown);

        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        f.peer.replyError(QStringLiteral("agent.chat"), daemonError);
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        QCOMPARE(f.last(), QStringLiteral("error|") + shown + QStringLiteral("||"));
        QVERIFY(!f.chat->isThinking());
        // Leaves time for a wrongly sent notification to arrive before its absence is checked.
        f.roundTrip();
        QVERIFY(n.shown().isEmpty()); // no "task done" after a failure
    }

    // Tools still running when an exchange fails are failed; the reply of
    // the next exchange announces that reply, not an older one.
    void failedExchangesFailTheirToolsAndNotifyNothing()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        // The first duration is the link's time-out, the second the guard on the reply. With 50
        // against 100 the link gives up first, and its message is the one expected below.
        f.chat->setExchangeDurations(50s, 100s);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Première réponse"}});
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Un")));
        // One success first, so the check at the end can tell "nothing new was announced" from
        // "notifications do not work".
        QVERIFY(QTest::qWaitFor([&] { return n.shown().size() == 1; }));

        // A time-out of the link.
        f.hold(QStringLiteral("agent.chat"));
        {
            const ShortReadinessWaits shortWaits; // the exchange's, started by the send
            f.chat->send(QStringLiteral("Deux"));
            QVERIFY(f.waitHeld(1));
        }
        // This step is still running when the time-out comes, so it has to end as an error along
        // with the exchange.
        f.push(QStringLiteral("tool.use"), Json{{"name", "browser_open"}, {"status", "executing"}});
        QVERIFY(f.waitIdle());
        QCOMPARE(
            f.conversation().mid(2),
            (QStringList{
                QStringLiteral("user|Deux||"), QStringLiteral("toolUse|browser_open|error|"),
                QStringLiteral("error|⏱ L'agent a mis trop de temps à répondre (réseau ou trop "
                               "d'outils ?).||")}));

        // The link closes during the exchange (its time-outs at their length:
        // a busy machine must not reach them first).
        f.chat->setExchangeDurations(ChatProvider::kChatTimeout, ChatProvider::kReplyGuard);
        f.chat->send(QStringLiteral("Trois"));
        // Held requests add up over the test: the one that timed out is still number 0, and this
        // one is number 1.
        QVERIFY(f.waitHeld(2));
        f.peer.closeClients();
        QVERIFY(f.waitIdle());
        // The closed link reports its error with a capital C, so it gets the general form and not
        // the "lost connection" message.
        QCOMPARE(f.last(), QStringLiteral("error|❌ Connexion WebSocket fermée||"));
        // Still only the first reply: neither failed exchange has added a notification.
        QCOMPARE(n.shown(), QStringList{kTaskDone + QStringLiteral("|Première réponse")});
    }

    void wrongShapedRepliesLeaveTheConversationUsable_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("reply is a number") << QByteArray(R"({"reply":42})");
        // The result itself may have the wrong type, not just the reply inside it.
        QTest::newRow("result is a list") << QByteArray(R"(["Bonjour"])");
        QTest::newRow("empty reply") << QByteArray(R"({"reply":""})");
        QTest::newRow("no reply") << QByteArray(R"({})");
    }

    void wrongShapedRepliesLeaveTheConversationUsable()
    {
        QFETCH(QByteArray, result);
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json::parse(result.toStdString()));
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        // All four rows end in the same message: a reply that is missing, empty or of another type
        // counts as empty.
        QCOMPARE(f.last(), QStringLiteral("error|Réponse vide reçue de l'agent.||"));
        QVERIFY(!f.chat->isThinking());

        // A normal exchange on the same provider shows that the bad result left no wait or error
        // state behind.
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Me revoilà."}});
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Encore ?")));
        QCOMPARE(f.last(), QStringLiteral("agent|Me revoilà.||"));
    }

    // No reply in time: the guard ends the wait, fails the running tools,
    // and a reply that still comes is shown and announced.
    void theGuardEndsTheWaitAndALateReplyIsStillShown()
    {
        const ShortReadinessWaits shortWaits; // the guards at a hundredth of their length
        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        // At a hundredth of their length the guard takes 1 s and the link's time-out 6 s. The
        // guard therefore fires first, and the request is still open for the late reply.
        f.chat->setExchangeDurations(600s, 100s);
        f.hold(QStringLiteral("agent.chat"));
        f.chat->send(QStringLiteral("Analyse mes impayés"));
        QVERIFY(f.waitHeld(1));
        // Without a status the step counts as running, so the guard has one to fail. The file name
        // from its arguments becomes the row's detail.
        f.push(QStringLiteral("tool.use"),
               Json{{"name", "fs_read_file"}, {"args", {{"filename", "factures.json"}}}});
        // Nothing has been released, so only the guard can end this wait.
        QVERIFY(f.waitIdle());
        QCOMPARE(
            f.conversation().mid(1),
            (QStringList{
                QStringLiteral("toolUse|fs_read_file|error|factures.json"),
                QStringLiteral(
                    "error|La réponse a pris trop de temps. Essaie de renvoyer ton message.||")}));

        // The request is still open on the link, so its reply can arrive although the wait is
        // over.
        f.release(0, QStringLiteral("3 factures en retard."));
        QVERIFY(QTest::qWaitFor(
            [&] { return f.last() == QStringLiteral("agent|3 factures en retard.||"); }));
        // The late reply adds its row without starting a new wait.
        QVERIFY(!f.chat->isThinking());
        QVERIFY(QTest::qWaitFor([&] { return n.shown().size() == 1; }));
        QCOMPARE(n.shown().front(), kTaskDone + QStringLiteral("|3 factures en retard."));
    }

    // A reply whose guard has fired finishes only its own exchange's tool
    // steps: the next exchange's running steps and its wait stay as they are.
    void aLateReplyLeavesTheNextExchangeAlone()
    {
        const ShortReadinessWaits shortWaits; // the guards at a hundredth of their length
        ChatFixture f;
        QVERIFY(f.ready);
        // The guard fires after 1 s, while the link would wait 30 s, long enough for the reply to
        // come during the next exchange.
        f.chat->setExchangeDurations(3000s, 100s);
        f.hold(QStringLiteral("agent.chat"));
        f.chat->send(QStringLiteral("Analyse mes impayés"));
        QVERIFY(f.waitHeld(1));
        QVERIFY(f.waitIdle()); // the guard has fired
        // Its agent is still at work.
        f.push(QStringLiteral("tool.use"), Json{{"name", "fs_read_file"}});

        // Raised before the second send so that its guard, now 30 s, does not fire while the late
        // reply is being handled.
        f.chat->setExchangeDurations(3000s, 3000s);
        f.chat->send(QStringLiteral("Et mes devis ?"));
        QVERIFY(f.waitHeld(2));
        f.push(QStringLiteral("tool.use"), Json{{"name", "devis_list"}});
        // Answers the first request while the second is still open.
        f.release(0, QStringLiteral("3 factures en retard."));
        QVERIFY(QTest::qWaitFor(
            [&] { return f.last() == QStringLiteral("agent|3 factures en retard.||"); }));
        QVERIFY(f.chat->isThinking());
        QStringList conversation = f.conversation();
        // The late reply finishes the step of its own exchange, and the one started after the
        // second send keeps running.
        QVERIFY(conversation.contains(QStringLiteral("toolUse|fs_read_file|done|")));
        QVERIFY(conversation.contains(QStringLiteral("toolUse|devis_list|executing|")));

        // The second reply then ends its own wait and completes its own step.
        f.release(1, QStringLiteral("2 devis en attente."));
        QVERIFY(QTest::qWaitFor(
            [&] { return f.last() == QStringLiteral("agent|2 devis en attente.||"); }));
        QVERIFY(!f.chat->isThinking());
        QVERIFY(f.conversation().contains(QStringLiteral("toolUse|devis_list|done|")));
    }

    // A stop belongs to its exchange: its late reply answers nothing, ends
    // no later wait and cancels no later guard; its agent's events are dropped.
    void aStoppedReplyNeverAnswersTheNextMessage()
    {
        const ShortReadinessWaits shortWaits; // the guards at a hundredth of their length
        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        // Guard at 2 s and link at 6 s: the second exchange must be ended by its guard with the
        // link still open for a late reply.
        f.chat->setExchangeDurations(600s, 200s);
        f.hold(QStringLiteral("agent.chat"));

        f.chat->send(QStringLiteral("Premier"));
        QVERIFY(f.waitHeld(1));
        f.push(QStringLiteral("tool.use"),
               Json{{"name", "browser_open"}, {"args", {{"url", "https://impots.gouv.fr/x"}}}});
        // The stop takes effect within the call: the wait ends, the running step becomes an error
        // and a closing agent row is added, as the next two checks read without waiting.
        f.chat->stopGeneration();
        QVERIFY(!f.chat->isThinking());
        QCOMPARE(f.conversation(),
                 (QStringList{QStringLiteral("user|Premier||"),
                              QStringLiteral("toolUse|browser_open|error|impots.gouv.fr"),
                              QStringLiteral("agent|⏹ Génération interrompue.||")}));
        // The stopped agent goes on working: its steps are not shown.
        f.push(QStringLiteral("tool.use"), Json{{"name", "browser_open"}, {"status", "done"}});
        f.push(QStringLiteral("tool.use"), Json{{"name", "fs_write_file"}});
        QCOMPARE(f.conversation().size(), 3);
        QCOMPARE(f.conversation()[1], QStringLiteral("toolUse|browser_open|error|impots.gouv.fr"));
        // A second stop must not add another "interrupted" row.
        f.chat->stopGeneration(); // not thinking: nothing
        QCOMPARE(f.conversation().size(), 3);

        f.chat->send(QStringLiteral("Second"));
        QVERIFY(f.waitHeld(2));
        // The stopped request is answered while the second one is waiting, which is when it could
        // be taken for the wrong answer.
        f.release(0, QStringLiteral("Réponse au premier"));
        // Makes sure the late reply has been handled before its absence is checked.
        f.roundTrip();
        QVERIFY(f.chat->isThinking());
        QCOMPARE(f.last(), QStringLiteral("user|Second||"));

        // The second exchange's guard still runs.
        QVERIFY(QTest::qWaitFor([&] { return !f.chat->isThinking(); }));
        QCOMPARE(f.last(),
                 QStringLiteral(
                     "error|La réponse a pris trop de temps. Essaie de renvoyer ton message.||"));
        f.release(1, QStringLiteral("Réponse au second"));
        QVERIFY(QTest::qWaitFor(
            [&] { return f.last() == QStringLiteral("agent|Réponse au second||"); }));
        QVERIFY(QTest::qWaitFor([&] { return n.shown().size() == 1; }));
        // The one notification is for the second reply, so the stopped exchange announced nothing.
        QCOMPARE(n.shown().front(), kTaskDone + QStringLiteral("|Réponse au second"));
        QVERIFY(!f.conversation().join(u'\n').contains(QStringLiteral("Réponse au premier")));
    }

    // A reply that comes back after another session is shown, or another
    // account signed in, is dropped; the account change resets the wait.
    void repliesStayWithTheirAccountAndSession()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        f.hold(QStringLiteral("agent.chat"));
        f.chat->send(QStringLiteral("Dans la session A"));
        QVERIFY(f.waitHeld(1));
        TaskWait::result(f.chat->switchToSession(QStringLiteral("session_b")));
        // Changing the session ends the wait at once, although the request is still open.
        QVERIFY(!f.chat->isThinking());
        f.release(0, QStringLiteral("Réponse pour A"));
        f.roundTrip();
        QVERIFY(f.chat->messages().empty());
        // The key may not exist at all; value_or turns that into an empty text, which also passes.
        QVERIFY(!f.stored(QStringLiteral("chat_history_uid-1_session_b"))
                     .value_or(QString())
                     .contains(QStringLiteral("Réponse")));
        // A still holds its own message.
        QVERIFY(f.stored(QStringLiteral("chat_history_uid-1_default"))
                    .value_or(QString())
                    .contains(QStringLiteral("Dans la session A")));

        // Sent from session_b, so the change of account below has both a session and a wait to
        // reset.
        f.chat->send(QStringLiteral("Compte 1"));
        QVERIFY(f.waitHeld(2));
        f.identity.signIn(QStringLiteral("uid-2"));
        // The new account's empty conversation is there as soon as signIn returns, with no turn of
        // the event loop.
        QVERIFY(f.chat->messages().empty());
        QCOMPARE(f.chat->sessionId(), QStringLiteral("default"));
        QVERIFY(!f.chat->isThinking());
        f.release(1, QStringLiteral("Réponse pour le compte 1"));
        // The new account has to be known to the daemon before the round trip; after it, the old
        // account's reply would have shown up had it not been dropped.
        QVERIFY(
            QTest::qWaitFor([&] { return f.daemon->identifiedUid() == QStringLiteral("uid-2"); }));
        f.roundTrip();
        QVERIFY(f.chat->messages().empty());
        // Nothing is stored for the new account either, so neither the old conversation nor its
        // reply was saved under the wrong key.
        QVERIFY(!f.stored(QStringLiteral("chat_history_uid-2_default")));
    }

    // A renewal of the same account's token keeps the conversation and its
    // session; only another account (or none) resets to "default".
    void aTokenRenewalKeepsTheSession()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Noté."}});
        // A session other than "default", so that an unwanted reset would be visible.
        TaskWait::result(f.chat->switchToSession(QStringLiteral("session_7")));
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        // Made after the exchange, so the changes counted are those of the token renewal alone.
        QSignalSpy changed(f.chat.get(), &ChatProvider::changed);

        f.identity.changeToken(QStringLiteral("token-2"));
        QCOMPARE(f.chat->sessionId(), QStringLiteral("session_7"));
        QCOMPARE(f.chat->messages().size(), size_t(2));
        QCOMPARE(changed.size(), 0);

        // An empty uid means signed out. The history key then uses "guest" in place of the uid.
        f.identity.signIn(QString());
        QCOMPARE(f.chat->sessionId(), QStringLiteral("default"));
        QVERIFY(f.chat->messages().empty());
        QCOMPARE(f.chat->_historyKey(QStringLiteral("default")),
                 QStringLiteral("chat_history_guest_default"));

        // Signed in again: the account's own "default" history.
        Preferences::instance().setString(
            QStringLiteral("chat_history_uid-1_default"),
            QStringLiteral(
                R"([{"id":"1","text":"Ancien message","type":"user","timestamp":"2026-07-09T12:00:00"}])"));
        f.identity.signIn(QStringLiteral("uid-1"));
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("user|Ancien message||")});
    }

    void theHistoryIsKeptAcrossRuns()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        int n = 0;
        // Numbers the replies r1, r2 and so on, so the last one kept can be told from the others.
        f.peer.setHandler(
            QStringLiteral("agent.chat"), [&n](const Json& request) -> std::optional<Json> {
                return DaemonPeer::okReply(request, Json{{"reply", "r" + std::to_string(++n)}});
            });
        // 31 rounds give 62 messages that can be stored, two more than the limit of 60, besides 31
        // tool steps that are not stored.
        for (int i = 0; i < 31; ++i) {
            f.peer.pushEvent(QStringLiteral("tool.use"), Json{{"name", "fs_list_directory"}});
            TaskWait::result(f.chat->sendMessage(QStringLiteral("m%1").arg(i)));
        }
        QCOMPARE(f.chat->messages().size(), size_t(93)); // 31 × (chip, question, reply)
        const std::vector<ChatMessage> before = f.chat->messages();

        // Reopening the preferences and making a second provider stand for the next start of the
        // program.
        f.prefs.reopen();
        ChatProvider next(*f.daemon);
        // Gives the new provider a turn of the event loop before its messages are read.
        QCoreApplication::processEvents();
        const std::vector<ChatMessage> after = next.messages();
        QCOMPARE(after.size(), size_t(60)); // 62 stored candidates, the first two gone
        // Message m0 and its reply r1 are the two dropped, so the history begins with the question
        // m1 and ends with r31.
        QCOMPARE(after.front().text(), QStringLiteral("m1"));
        QCOMPARE(after.back().text(), QStringLiteral("r31"));
        QCOMPARE(after.back().timestampMicros(), before.back().timestampMicros());
        for (const ChatMessage& m : after)
            QVERIFY(m.type() != ChatMessageType::toolUse);
    }

    void badStoredHistories_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty list means that the conversation on screen must stay as it was.
        QTest::addColumn<QStringList>("shown");
        // A part of the log line to look for; an empty text means the log is not checked.
        QTest::addColumn<QString>("logged");
        const QString valid = QStringLiteral(
            R"({"id":"1","text":"Gardé","type":"agent","timestamp":"2026-07-09T12:00:00"})");
        QTest::newRow("not JSON") << QStringLiteral("[{") << QStringList()
                                  << "Impossible de charger l'historique : ";
        QTest::newRow("an object")
            << QStringLiteral("{}") << QStringList() << "n'est pas un tableau";
        // Balanced but 5000 levels deep, far over the limit of 64 named in the message.
        QTest::newRow("too deep") << QString(5000, u'[') + QString(5000, u']') << QStringList()
                                  << "64 niveaux";
        // This one reads without error, yet it does not empty the conversation on screen.
        QTest::newRow("empty array") << QStringLiteral("[]") << QStringList() << "";
        // The bad entry is in the middle, at index 1, and the good ones on both sides must appear.
        QTest::newRow("one bad entry among good ones")
            << u'[' + valid + QStringLiteral(R"(,{"id":2},)") + valid + u']'
            << QStringList{QStringLiteral("agent|Gardé||"), QStringLiteral("agent|Gardé||")}
            << "entrée 1 :";
    }

    void badStoredHistories()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        QFETCH(QString, logged);
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Affiché"}});
        // A real exchange first, so that there is a conversation an unreadable history could
        // wrongly replace.
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Déjà là")));
        // Comes after the exchange, whose own save would otherwise write over the text under test.
        Preferences::instance().setString(f.chat->_historyKey(QStringLiteral("default")), stored);
        // Started only now, so that it holds the messages of the load and none from the exchange.
        LogCapture log;
        TaskWait::result(f.chat->loadHistory());
        // An unreadable or empty history leaves the shown conversation as it is.
        QCOMPARE(f.conversation(), shown.isEmpty()
                                       ? (QStringList{QStringLiteral("user|Déjà là||"),
                                                      QStringLiteral("agent|Affiché||")})
                                       : shown);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
    }

    void anUnwritableStoreIsOnlyLogged()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Bien reçu."}});
        // In place before the send, so the save of this exchange is the one that fails.
        UnwritablePreferences broken;
        LogCapture log;
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        // The reply is shown as usual: the failed save does not reach the conversation.
        QCOMPARE(f.last(), QStringLiteral("agent|Bien reçu.||"));
        // The file is written a moment later, once for a burst of saves.
        QTRY_VERIFY(log.contains(
            QStringLiteral("[ChatProvider] Impossible de sauvegarder l'historique : ")));
    }

    // Deleting a session removes its local copy, and the deleted session
    // shown is not saved back on the way to "default".
    void deletingAndClearingASessionRemoveItsLocalHistory()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(
            QStringLiteral("session.list"),
            Json::parse(
                R"({"sessions":[{"id":"default","title":"Conversation"},{"id":"s1","title":"Devis"},{"id":"s2","title":"Relances"}],"active_id":"s1"})"));
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Oui."}});
        TaskWait::result(f.daemon->loadSessions());
        Preferences::instance().setString(
            QStringLiteral("chat_history_uid-1_default"),
            QStringLiteral(
                R"([{"id":"1","text":"Accueil","type":"agent","timestamp":"2026-07-09T12:00:00"}])"));
        // Shows the text just stored for "default", which is the conversation to come back to
        // after the deletion.
        TaskWait::result(f.chat->loadHistory());
        // One exchange in s2 and one in s1 give each its own local copy. The test ends up in s1,
        // so the deletion below concerns the session shown.
        TaskWait::result(f.chat->_switchSession(QStringLiteral("s2")));
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Relance Durand")));
        TaskWait::result(f.chat->_switchSession(QStringLiteral("s1")));
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Devis Martin")));
        QVERIFY(f.stored(QStringLiteral("chat_history_uid-1_s1")));

        QVERIFY(TaskWait::result(f.chat->_deleteSession(QStringLiteral("s1"))));
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("session.delete"))->at("params"),
                      (Json{{"id", "s1"}}));
        // The copy must still be gone after the move to "default"; saving the conversation being
        // left would have brought it back.
        QVERIFY(!f.stored(QStringLiteral("chat_history_uid-1_s1")));
        QCOMPARE(f.chat->sessionId(), QStringLiteral("default"));
        // The move loads the stored history of "default" and does not merely empty the screen.
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("agent|Accueil||")});

        // Clearing a session that is not shown: its local copy goes, the
        // shown conversation stays.
        QVERIFY(TaskWait::result(f.chat->_clearSession(QStringLiteral("s2"))));
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("conversation.clear"))->at("params"),
                      (Json{{"id", "s2"}}));
        QVERIFY(!f.stored(QStringLiteral("chat_history_uid-1_s2")));
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("agent|Accueil||")});
        // Clearing the shown one empties it.
        QVERIFY(TaskWait::result(f.chat->_clearSession(QStringLiteral("default"))));
        QVERIFY(f.chat->messages().empty());
        // The key is removed, not left with an empty list.
        QVERIFY(!f.stored(QStringLiteral("chat_history_uid-1_default")));
    }

    void sessionActionsKeepTheirFailures()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        QSignalSpy failed(f.chat.get(), &ChatProvider::actionFailed);
        // A refused switch must report the daemon's text and leave the session as it is.
        f.peer.replyError(QStringLiteral("session.switch"), QStringLiteral("Session introuvable"));
        QVERIFY(!TaskWait::result(f.chat->_switchSession(QStringLiteral("s9"))));
        QCOMPARE(f.chat->lastError(), QStringLiteral("Session introuvable"));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.chat->sessionId(), QStringLiteral("default"));

        // A result without an id cannot be switched to, so it counts as a failure even though the
        // daemon answered without error. This is the second failure signalled.
        f.peer.replyOk(QStringLiteral("session.new"), Json{{"title", "sans id"}});
        QVERIFY(!TaskWait::result(f.chat->_newSession()));
        QCOMPARE(f.chat->lastError(), QStringLiteral("Réponse invalide du daemon à session.new"));

        QVERIFY(!TaskWait::result(
            f.chat->_renameSession(QStringLiteral("default"), QStringLiteral("   "))));
        QCOMPARE(failed.size(), 2); // a blank title does nothing

        f.peer.replyOk(QStringLiteral("session.new"),
                       Json{{"id", "session_3"}, {"title", "Nouvelle conversation"}});
        QVERIFY(TaskWait::result(f.chat->_newSession()));
        QCOMPARE(f.chat->sessionId(), QStringLiteral("session_3"));
        // A successful action clears the error of the one before it.
        QCOMPARE(f.chat->lastError(), QString());

        f.daemon->disconnect();
        // Offline, a deletion is refused with a reason and makes the third signal, while the
        // switch below returns false without adding one.
        QVERIFY(!TaskWait::result(f.chat->_deleteSession(QStringLiteral("session_3"))));
        QCOMPARE(f.chat->lastError(), QStringLiteral("Daemon non connecté"));
        QVERIFY(!TaskWait::result(
            f.chat->_switchSession(QStringLiteral("default")))); // offline: nothing
        QCOMPARE(failed.size(), 3);
    }

    void theBriefingComesOnceADay()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        Notifications n;
        Today today(QDate(2026, 3, 2));
        f.peer.replyOk(QStringLiteral("agent.chat"),
                       Json{{"reply", "Bonjour ! 2 devis en attente."}});
        // Marks where the count at the end starts, so it covers the whole sequence of attempts.
        const int from = int(f.peer.frames().size());

        TaskWait::result(f.chat->triggerDailyBriefing());
        const Json request = f.peer.frameOf(QStringLiteral("agent.chat"), from).value();
        QCOMPARE_JSON(request["params"], (Json{{"message", toStd(ChatProvider::kBriefingPrompt)}}));
        // Only the reply is shown; the prompt that asked for it has no row.
        QCOMPARE(f.conversation(),
                 QStringList{QStringLiteral("agent|Bonjour ! 2 devis en attente.||")});
        // The day is recorded once a reply has been shown. This value is what holds back a second
        // briefing on the same date.
        QCOMPARE(f.stored(QStringLiteral("briefing_last_date")),
                 std::optional<QString>(QStringLiteral("2026-03-02")));
        QVERIFY(QTest::qWaitFor([&] { return !n.shown().isEmpty(); }));
        QCOMPARE(n.shown(),
                 QStringList{kBriefingTitle + QStringLiteral("|Bonjour ! 2 devis en attente.")});
        QVERIFY(
            !f.peer.frameOf(QStringLiteral("session.rename"), from)); // the prompt is not a message

        // Same day, or messages shown, or offline: nothing is sent.
        f.chat->clearHistory();
        TaskWait::result(f.chat->triggerDailyBriefing());
        // Takes over from "today" while both exist. It is a new day, so the messages on screen are
        // what stops the next attempt.
        Today tomorrow(QDate(2026, 3, 3));
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Noté."}});
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour")));
        TaskWait::result(f.chat->triggerDailyBriefing());
        // Cleared again on the new day, so being offline is the only remaining reason in the last
        // attempt.
        f.chat->clearHistory();
        f.daemon->disconnect();
        TaskWait::result(f.chat->triggerDailyBriefing());
        // The first briefing and the typed "Bonjour"; the three later briefing attempts sent
        // nothing.
        QCOMPARE(f.peer.methods().mid(from).count(QStringLiteral("agent.chat")), 2);
    }

    void aBriefingThatGivesNothingIsAskedAgain_data()
    {
        QTest::addColumn<QString>("how"); // empty, error, stop
        QTest::newRow("empty reply") << "empty";
        QTest::newRow("failure") << "error";
        QTest::newRow("stopped") << "stop";
    }

    void aBriefingThatGivesNothingIsAskedAgain()
    {
        QFETCH(QString, how);
        ChatFixture f;
        QVERIFY(f.ready);
        Today today(QDate(2026, 3, 2));
        // Three ways to get nothing: the first two are answered at once, while the third has to be
        // withheld so that it can be stopped.
        if (how == QLatin1String("empty"))
            f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", ""}});
        else if (how == QLatin1String("error"))
            f.peer.replyError(QStringLiteral("agent.chat"), QStringLiteral("quota"));
        else
            f.hold(QStringLiteral("agent.chat"));

        f.chat->startDailyBriefing();
        // The wait starts within the call, before any event is handled.
        QVERIFY(f.chat->isThinking());
        if (how == QLatin1String("stop")) {
            QVERIFY(f.waitHeld(1));
            f.chat->stopGeneration();
            // The reply that comes after the stop must neither be shown nor count as the day's
            // briefing.
            f.release(0, QStringLiteral("Bonjour !"));
            f.roundTrip();
        }
        QVERIFY(f.waitIdle());
        // With no date recorded, the briefing can be asked for again on the same day.
        QVERIFY(!f.stored(QStringLiteral("briefing_last_date")));
        QVERIFY(!f.conversation().join(u'\n').contains(QStringLiteral("Bonjour !")));
    }

    // The stop of an earlier exchange does not silence a later briefing.
    void anEarlierStopLeavesTheBriefingAlone()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        Today today(QDate(2026, 3, 2));
        f.hold(QStringLiteral("agent.chat"));
        f.chat->send(QStringLiteral("Premier"));
        QVERIFY(f.waitHeld(1));
        f.chat->stopGeneration();
        // A briefing is not sent while messages are shown, so the rows of the stopped exchange
        // have to go first.
        f.chat->clearHistory();
        f.chat->startDailyBriefing();
        QVERIFY(f.waitHeld(2));
        // Index 1 is the briefing; the stopped request, index 0, is never answered here.
        f.release(1, QStringLiteral("Bonjour ! Tout va bien."));
        QVERIFY(f.waitIdle());
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("agent|Bonjour ! Tout va bien.||")});
    }

    void theConnectorNoticeComesOncePerAccount()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        const QDateTime migration = ChatProvider::_oauthMigrationDate();
        QCOMPARE(migration, QDateTime(QDate(2026, 7, 9), QTime(0, 0)));
        const QString notice =
            QStringLiteral("agent|") + ChatProvider::kOauthNotice + QStringLiteral("||");

        // One second past the limit is enough for an account to count as new and get no notice.
        f.identity.creationTime = migration.addSecs(1); // created after: none
        TaskWait::result(f.chat->showOauthMigrationNoticeIfNeeded());
        QVERIFY(f.chat->messages().empty());

        // The limit itself is included.
        f.identity.creationTime = migration; // exactly at the date: shown
        TaskWait::result(f.chat->showOauthMigrationNoticeIfNeeded());
        // The second call adds nothing, since the first has recorded the notice as shown.
        TaskWait::result(f.chat->showOauthMigrationNoticeIfNeeded());
        QCOMPARE(f.conversation(), QStringList{notice});
        // The key ends with the uid, so the record holds for one account only.
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("oauth_migration_notice_v1_uid-1")),
                 std::optional<bool>(true));

        // The creation time is still the limit and the new uid has no record yet, so the notice is
        // due once more.
        f.identity.signIn(QStringLiteral("uid-2"));
        QVERIFY(
            QTest::qWaitFor([&] { return f.daemon->identifiedUid() == QStringLiteral("uid-2"); }));
        TaskWait::result(f.chat->showOauthMigrationNoticeIfNeeded());
        QCOMPARE(f.conversation(), QStringList{notice});

        f.identity.creationTime = QDateTime(); // unknown: none
        f.chat->clearHistory();
        // With the record and the conversation both gone, the unknown creation time is the only
        // thing that can hold the notice back.
        Preferences::instance().remove(QStringLiteral("oauth_migration_notice_v1_uid-2"));
        TaskWait::result(f.chat->showOauthMigrationNoticeIfNeeded());
        QVERIFY(f.chat->messages().empty());
    }

    void linksOpenOnlyForTheWebAndMail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://www.impots.gouv.fr/professionnel" << true;
        QTest::newRow("http") << "http://example.fr" << true;
        QTest::newRow("mailto") << "mailto:compta@example.fr" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
        // A web address needs a host: the scheme is allowed but three slashes leave the host
        // empty. A mailto address has none and is still accepted.
        QTest::newRow("no host") << "https:///chemin" << false;
        QTest::newRow("empty") << "" << false;
    }

    void linksOpenOnlyForTheWebAndMail()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        // Strict mode keeps QUrl from correcting a malformed address before it is judged.
        QCOMPARE(ChatProvider::isOpenableLink(QUrl(address, QUrl::StrictMode)), openable);
    }
};

QUORVAL_TEST_MAIN(TestChatProvider)
#include "test_chat_provider.moc"
