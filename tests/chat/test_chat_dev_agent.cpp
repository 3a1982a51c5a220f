// The conversation against the development daemon's stand-in agent: what
// `make run` shows is a real exchange with a tool chip.
#include "chat_agent.h"
#include "chat_fixture.h"
#include "session_store.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

class TestChatDevAgent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anExchangeWithToolProgress()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        SessionStore sessions;
        sessions.install(f.peer);
        // Declared after the fixture and the store it works with, so it is destroyed before them.
        ChatAgent agent(f.peer, sessions, 20ms);
        QStringList finishedTools;
        QObject::connect(f.daemon.get(), &DaemonProvider::toolDoneEvents,
                         [&finishedTools](const QString& tool) { finishedTools << tool; });

        // Two lines, so that the agent's quote must put "> " in front of each of them.
        TaskWait::result(f.chat->sendMessage(QStringLiteral("Bonjour\nça va ?")));
        const QStringList conversation = f.conversation();
        // The user's message, one tool chip and the answer. The chip went from running to done in
        // place, without adding a second entry.
        QCOMPARE(conversation.size(), 3);
        QCOMPARE(conversation[0], QStringLiteral("user|Bonjour\nça va ?||"));
        QCOMPARE(conversation[1], QStringLiteral("toolUse|fs_list_directory|done|devis"));
        QVERIFY(conversation[2].startsWith(
            QStringLiteral("agent|Ici le daemon de développement de QUORVAL")));
        QVERIFY(conversation[2].contains(QStringLiteral("> Bonjour\n> ça va ?")));
        QCOMPARE(finishedTools, QStringList{QStringLiteral("fs_list_directory")});

        // The session was named after the message and counts the exchange.
        TaskWait::result(f.daemon->loadSessions());
        const Json session = f.daemon->sessions().front();
        QCOMPARE_JSON(session["title"], Json("Bonjour\nça va ?"));
        // The user's message and the agent's answer; the tool chip is not counted.
        QCOMPARE_JSON(session["message_count"], Json(2));

        // The briefing gets a briefing.
        f.chat->clearHistory();
        // Sent after clearHistory(), so the last message read below belongs to the briefing and
        // not to the first exchange.
        TaskWait::result(f.chat->triggerDailyBriefing());
        QVERIFY(f.last().startsWith(QStringLiteral("agent|Bonjour !")));
        // The preferences are one instance for the whole process, so the briefing's date is
        // removed to keep it from outliving this test.
        Preferences::instance().remove(QStringLiteral("briefing_last_date"));
    }
};

QUORVAL_TEST_MAIN(TestChatDevAgent)
#include "test_chat_dev_agent.moc"
