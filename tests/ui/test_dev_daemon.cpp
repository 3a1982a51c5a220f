/*
 * Sends named requests with JSON parameters to a SessionStore and reads their effect back through
 * "session.list", so the checks see what a client of the store would get. One test walks a single
 * store through a session's life, each step building on the one before; the other gives a fresh
 * store one bad request per data row. An outcome carries a result and an optional error, and a
 * refused request must leave the session count at one.
 */
#include "session_store.h"
#include "support/json_compare.h"
#include "support/test_main.h"

// The development daemon's sessions: what the link's session methods get.
class TestDevDaemon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionsFollowTheRequests()
    {
        // The fixed clock makes updated_at below an exact value; the system time would differ on
        // each run.
        SessionStore store([] { return qint64(1767225600); });
        auto list = [&store] {
            return store.handle(QStringLiteral("session.list"), Json::object()).result;
        };
        // A new store already holds one active session, "default".
        QCOMPARE_JSON(list()["active_id"], Json("default"));
        QCOMPARE(list()["sessions"].size(), size_t(1));

        const Json created = store.handle(QStringLiteral("session.new"), Json::object()).result;
        const std::string id = created["id"].get<std::string>();
        QCOMPARE_JSON(list()["active_id"], Json(id));
        QCOMPARE_JSON(list()["sessions"][0]["id"], Json(id)); // newest first
        QCOMPARE_JSON(list()["sessions"][0]["updated_at"], Json(1767225600));

        QVERIFY(!store
                     .handle(QStringLiteral("session.rename"),
                             Json{{"id", id}, {"title", "Devis Roux"}})
                     .error);
        QCOMPARE_JSON(list()["sessions"][0]["title"], Json("Devis Roux"));

        QVERIFY(!store.handle(QStringLiteral("session.switch"), Json{{"id", "default"}}).error);
        QCOMPARE_JSON(list()["active_id"], Json("default"));

        // Deleting the active session makes another one active.
        QVERIFY(!store.handle(QStringLiteral("session.switch"), Json{{"id", id}}).error);
        // Two sessions exist here, so the deletion leaves "default" to take over.
        QVERIFY(!store.handle(QStringLiteral("session.delete"), Json{{"id", id}}).error);
        QCOMPARE_JSON(list()["active_id"], Json("default"));
        QCOMPARE(list()["sessions"].size(), size_t(1));

        // An exchange with the agent counts in the active session; a clear
        // without an id empties the active one.
        store.recordExchange();
        // One exchange adds two messages.
        QCOMPARE_JSON(list()["sessions"][0]["message_count"], Json(2));
        QVERIFY(!store.handle(QStringLiteral("conversation.clear"), Json::object()).error);
        QCOMPARE_JSON(list()["sessions"][0]["message_count"], Json(0));
    }

    void unknownOrMissingIdsAreErrors_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("error");
        // Four methods with an unknown id and three without an id make seven rows.
        for (const char* method :
             {"session.switch", "session.rename", "session.delete", "conversation.clear"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 unknown").arg(QLatin1String(method))))
                << method << R"({"id":"nope"})"
                << "Session introuvable";
            if (QLatin1String(method) !=
                QLatin1String("conversation.clear")) // without an id: the active one
                QTest::newRow(qPrintable(QStringLiteral("%1 no id").arg(QLatin1String(method))))
                    << method << "{}"
                    << "Paramètre \"id\" manquant";
        }
    }

    void unknownOrMissingIdsAreErrors()
    {
        QFETCH(QString, method);
        QFETCH(QString, params);
        QFETCH(QString, error);
        SessionStore store;
        const auto outcome = store.handle(method, Json::parse(params.toStdString()));
        // A request wrongly accepted gives an empty text here and fails the comparison, instead of
        // reading an absent error.
        QCOMPARE(outcome.error.value_or(QString()), error);
        QCOMPARE(
            store.handle(QStringLiteral("session.list"), Json::object()).result["sessions"].size(),
            size_t(1));
    }
};

QUORVAL_TEST_MAIN(TestDevDaemon)
#include "test_dev_daemon.moc"
