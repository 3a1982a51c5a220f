// Conversation sessions on the daemon link, against the test peer.

#include "link_fixture.h"
#include "support/test_main.h"

namespace {

// Shared list for the tests. s2 has a null title and no messages, so it is the one that exercises
// the fallback title. Pass another active id to choose which session the daemon names, or one
// absent from the list to make a dangling id.
Json twoSessions(const char* active = "s1")
{
    return Json{{"sessions",
                 {{{"id", "s1"}, {"title", "Devis Dupont"}, {"updated_at", 1767225600}, {"message_count", 4}},
                  {{"id", "s2"}, {"title", nullptr}, {"updated_at", 1767225700}, {"message_count", 0}}}},
                {"active_id", active}};
}

// Keeps the order of the list, so comparing the result checks order as well as content.
QStringList ids(const std::vector<Json>& sessions)
{
    QStringList out;
    for (const Json& s : sessions)
        out << JsonUtil::textOr(s, "id");
    return out;
}

} // namespace

// Qt Test runs each slot once per row of its _data partner. Each test builds its own LinkFixture,
// so scripted replies, frame counts and the active id never carry over from one test to the next.
class TestDaemonSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The results are kept as JSON text and parsed in the test. Expected values are read against
    // the starting state of s1 and s2 with s1 active.
    void loadSessions_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("active");
        QTest::newRow("list") << JsonUtil::dump(twoSessions("s2")) << QStringList{"s1", "s2"} << "s2";
        // Null counts as absent, not as a wrong shape: the list is emptied and the active id falls
        // back to "default".
        QTest::newRow("nulls") << R"({"sessions":null,"active_id":null})" << QStringList{} << "default";
        QTest::newRow("null result") << "null" << QStringList{} << "default";
        // A wrong shape keeps what was replaced before it.
        QTest::newRow("sessions not a list") << R"({"sessions":{"id":"x"},"active_id":"x"})"
                                             << QStringList{"s1", "s2"} << "s1";
        QTest::newRow("a session not an object") << R"({"sessions":["x"],"active_id":"x"})"
                                                  << QStringList{"s1", "s2"} << "s1";
        // Shows the order of the replacement: the list is taken first and becomes n, then the
        // number 5 is rejected as an id and s1 stays active.
        QTest::newRow("active id not text") << R"({"sessions":[{"id":"n"}],"active_id":5})" << QStringList{"n"}
                                            << "s1";
    }
    // Loads twice. The first list arrives while the link becomes ready and sets a known state; the
    // second, from the row, is applied over it, so a kept value can be told from a replaced one.
    void loadSessions()
    {
        QFETCH(QString, result);
        QFETCH(QStringList, ids);
        QFETCH(QString, active);
        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s1"));

        link.peer.replyOk(QStringLiteral("session.list"), Json::parse(result.toStdString()));
        TaskWait::result(link.daemon->loadSessions());
        // The leading colons are needed because QFETCH has declared a local variable named ids
        // that hides the helper.
        QCOMPARE(::ids(link.daemon->sessions()), ids);
        QCOMPARE(link.daemon->activeSessionId(), active);
    }

    void currentSessionTitle_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("title");
        QTest::newRow("found") << "s1" << "Devis Dupont";
        QTest::newRow("null title") << "s2" << "Conversation";
        QTest::newRow("not in the list") << "s9" << "Conversation";
    }
    void currentSessionTitle()
    {
        QFETCH(QString, active);
        QFETCH(QString, title);
        LinkFixture link;
        // The temporary byte array lives until the end of the full expression, so the pointer is
        // valid while twoSessions builds its Json.
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions(active.toUtf8().constData()));
        QVERIFY(link.waitReady());
        QCOMPARE(link.daemon->currentSessionTitle(), title);
    }

    // Covers three outcomes in turn: no link, a refusal by the daemon, and a success. The active
    // id may move only in the last.
    void switchNeedsTheLinkAndTheDaemonsYes()
    {
        // With an empty uid the link is not connected, so no list has been loaded and the active
        // id is still "default".
        LinkFixture down({.uid = QString()});
        QCOMPARE(TaskWait::failureText(down.daemon->switchToSession(QStringLiteral("s2"))),
                 QStringLiteral("Exception: Daemon non connecté"));
        QCOMPARE(down.daemon->activeSessionId(), QStringLiteral("default"));

        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        link.peer.replyError(QStringLiteral("session.switch"), QStringLiteral("Session inconnue"));
        QCOMPARE(TaskWait::failureText(link.daemon->switchToSession(QStringLiteral("s9"))),
                 QStringLiteral("Exception: Session inconnue"));
        // The id must change after the daemon's reply and not before it; otherwise the refused s9
        // would remain here.
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s1"));

        link.peer.replyOk(QStringLiteral("session.switch"));
        // Getting ready has already requested the list, so the count is compared with this
        // baseline and not with zero.
        const int lists = link.peer.countOf(QStringLiteral("session.list"));
        TaskWait::result(link.daemon->switchToSession(QStringLiteral("s2")));
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s2"));
        // The refused attempt also sent a session.switch, with s9. Taking the last index picks the
        // accepted one; the first would give the wrong params.
        QCOMPARE_JSON(link.peer.frameObjects().at(link.peer.methods().lastIndexOf("session.switch"))["params"],
                      Json({{"id", "s2"}}));
        QCOMPARE(link.peer.countOf(QStringLiteral("session.list")), lists); // no reload
    }

    void createNewSession_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("fails");
        QTest::newRow("with id") << R"({"id":"s3","title":"Nouvelle conversation"})" << false;
        QTest::newRow("id not text") << R"({"id":3})" << true;
        QTest::newRow("no result") << "null" << true;
    }
    // The creation counts only if the result carries a text id. The list reply is replaced before
    // the call because a successful creation reloads.
    void createNewSession()
    {
        QFETCH(QString, result);
        QFETCH(bool, fails);
        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        link.peer.replyOk(QStringLiteral("session.new"), Json::parse(result.toStdString()));
        // The daemon's list after the creation does not name an active session.
        link.peer.replyOk(QStringLiteral("session.list"), Json{{"sessions", Json::array()}});
        const int lists = link.peer.countOf(QStringLiteral("session.list"));
        if (fails) {
            QVERIFY(!TaskWait::failureText(link.daemon->createNewSession()).isEmpty());
            // Also shows that no reload was applied: the scripted list has no active_id, so
            // applying it would have turned s1 into "default".
            QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s1"));
            return;
        }
        const Json created = TaskWait::result(link.daemon->createNewSession());
        QCOMPARE(JsonUtil::textOr(created, "id"), QStringLiteral("s3"));
        // Compared at once, without retrying, so the reload must be finished when the task ends.
        QCOMPARE(link.peer.countOf(QStringLiteral("session.list")), lists + 1); // awaited reload
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("default"));   // the reload's word wins
    }

    // activeAtReload is the id in force when the list request reaches the peer, before its answer
    // can change it. Deleting s1 gives "default"; deleting s2 leaves s1.
    void deleteResetsTheActiveIdOnlyForTheActiveSession_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("activeAtReload");
        QTest::newRow("the active one") << "s1" << "default";
        QTest::newRow("another one") << "s2" << "s1";
    }
    void deleteResetsTheActiveIdOnlyForTheActiveSession()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, activeAtReload);
        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        QString seen;
        // Reads the active id from inside the reply handler, the one moment between the deletion
        // and the reloaded list. Checked afterwards, the reset would be hidden by the reload.
        link.peer.setHandler(QStringLiteral("session.list"), [&](const Json& request) {
            seen = link.daemon->activeSessionId();
            return DaemonPeer::okReply(request, Json{{"sessions", Json::array()}, {"active_id", "s7"}});
        });
        TaskWait::result(link.daemon->deleteSession(deleted));
        QCOMPARE(seen, activeAtReload);
        // s7 is neither the starting id nor the fallback, so it can only have come from the
        // reload.
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s7"));
        QCOMPARE_JSON(link.peer.frameOf(QStringLiteral("session.delete"))->at("params"),
                      Json({{"id", deleted.toStdString()}}));
    }

    void renameReloadsAndClearChangesNothing()
    {
        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        const int lists = link.peer.countOf(QStringLiteral("session.list"));
        TaskWait::result(link.daemon->renameSession(QStringLiteral("s1"), QStringLiteral("Chantier été")));
        // Compares the raw text because parsed JSON would hide what matters here: the order of the
        // keys and the accents sent as they are, not as escapes. The tail starts with the quote
        // that closes the value before "method", which is not compared.
        const QString raw = link.peer.frames().at(link.peer.methods().indexOf("session.rename"));
        const QString tail = QStringLiteral("\",\"method\":\"session.rename\",\"params\":{\"id\":\"s1\",\"title\":\"Chantier été\"}}");
        QVERIFY2(raw.endsWith(tail), qPrintable(raw));
        QCOMPARE(link.peer.countOf(QStringLiteral("session.list")), lists + 1);

        TaskWait::result(link.daemon->clearSession(QStringLiteral("s2")));
        QCOMPARE_JSON(link.peer.frameOf(QStringLiteral("conversation.clear"))->at("params"), Json({{"id", "s2"}}));
        // Still one more than the baseline, the rename's own reload: clearing a conversation does
        // not fetch the list again.
        QCOMPARE(link.peer.countOf(QStringLiteral("session.list")), lists + 1);
        QCOMPARE(link.daemon->activeSessionId(), QStringLiteral("s1"));
    }

    // The list is handed out by value: edits to the copy do not reach the link, and later loads do
    // not reach the copy.
    void handedOutCopyOutlivesLaterLoadsAndCloses()
    {
        LinkFixture link;
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        QVERIFY(link.waitReady());
        std::vector<Json> copy = link.daemon->sessions();
        copy[0]["title"] = "changed by the reader";
        QCOMPARE(JsonUtil::textOr(link.daemon->sessions()[0], "title"), QStringLiteral("Devis Dupont"));

        link.peer.replyOk(QStringLiteral("session.list"), Json{{"sessions", Json::array()}});
        TaskWait::result(link.daemon->loadSessions());
        QCOMPARE(copy.size(), size_t(2));
        QVERIFY(link.daemon->sessions().empty());

        // A close of the socket keeps the last list (only a disconnect clears it).
        link.peer.replyOk(QStringLiteral("session.list"), twoSessions());
        TaskWait::result(link.daemon->loadSessions());
        link.peer.closeClients();
        // The close reaches the client through the event loop, so the state has to be polled
        // before the list is checked.
        QTRY_VERIFY(!link.daemon->isConnected());
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(::ids(link.daemon->sessions()), (QStringList{"s1", "s2"}));
        QCOMPARE(link.daemon->sessionsForQml().size(), 2);
    }
};

QUORVAL_TEST_MAIN(TestDaemonSessions)
#include "test_daemon_sessions.moc"
