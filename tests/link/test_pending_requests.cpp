// The link's table of pending requests, without a socket (the ids are
// checked through the link in test_daemon_requests).

#include "core/clock.h"
#include "core/providers/pending_requests.h"
#include "core/request_error.h"
#include "support/test_main.h"

#include <QCoroTask>

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

namespace {
// One request waited for: its id, then its reply or the text of its failure.
struct Outcome {
    std::string id;
    bool done = false;
    Json reply;
    QString failure;
};

QCoro::Task<> follow(PendingRequests& table, QString method, std::chrono::milliseconds timeout,
                     std::shared_ptr<Outcome> out)
{
    PendingRequests::ReplySlot slot;
    table.add(method, timeout, slot, out->id);
    try {
        co_await slot.outcome();
        out->reply = std::move(slot.reply());
    } catch (const std::exception& e) {
        out->failure = RequestError::textOf(e);
    }
    out->done = true;
}

std::shared_ptr<Outcome> sent(PendingRequests& table, const QString& method,
                              std::chrono::milliseconds timeout)
{
    auto out = std::make_shared<Outcome>();
    follow(table, method, timeout, out);
    return out;
}

// Ids from a clock that moves by `step` microseconds per request.
struct SteppingClock {
    explicit SteppingClock(qint64 step)
    {
        Clock::setWallMicrosSource([now = qint64(1700000000000000), step]() mutable {
            return now += step;
        });
    }
    ~SteppingClock() { Clock::setWallMicrosSource(nullptr); }
};
} // namespace

class TestPendingRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anEntryEndsByItsTimeOutOrWithTheLink()
    {
        PendingRequests table;
        const auto timedOut = sent(table, QStringLiteral("devis.get"), 2500ms);
        const auto dropped = sent(table, QStringLiteral("crm.list"), 60s);
        QVERIFY(!table.complete("unknown_1", Json::object()));

        QTRY_VERIFY(timedOut->done);
        QCOMPARE(timedOut->failure,
                 QStringLiteral("TimeoutException: Timeout sur devis.get après 2s"));
        QVERIFY(!dropped->done);
        QVERIFY(!table.contains(timedOut->id));
        QVERIFY(!table.complete(timedOut->id, Json::object())); // a late reply finds nothing

        table.failAll(
            std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
        QVERIFY(dropped->done);
        QCOMPARE(dropped->failure, QStringLiteral("Exception: Connexion fermée"));
        QCOMPARE(table.size(), size_t(0));
    }

    void aReplyCompletesItsEntryWithTheWholeMap()
    {
        PendingRequests table;
        const auto out = sent(table, QStringLiteral("devis.list"), 60s);
        QVERIFY(table.complete(out->id, Json{{"id", out->id}, {"status", "ok"}, {"result", 1}}));
        QVERIFY(out->done);
        QCOMPARE(out->reply.value("result", 0), 1);
        QVERIFY(!table.complete(out->id, Json::object())); // only once
    }

    // A slot that goes while its request is pending takes its entry along:
    // a reply then finds nothing to write into.
    void aSlotGoneTakesItsEntryAlong()
    {
        PendingRequests table;
        std::string id;
        {
            PendingRequests::ReplySlot slot;
            table.add(QStringLiteral("crm.list"), 60s, slot, id);
            QVERIFY(table.contains(id));
        }
        QCOMPARE(table.size(), size_t(0));
        QVERIFY(!table.complete(id, Json::object()));
    }

    // Ids that only look like a pending one's find nothing.
    void onlyTheIssuedIdFindsItsEntry_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        const QString crm = QStringLiteral("crm.list");
        QTest::newRow("another method") << crm << "devis.list_" << "";
        QTest::newRow("another method as long") << crm << "crm.lisx_" << "";
        QTest::newRow("a method one letter longer") << crm << "crm.lists_" << "";
        QTest::newRow("leading zero") << crm << "crm.list_0" << "";
        QTest::newRow("sign") << crm << "crm.list_+" << "";
        QTest::newRow("trailing text") << crm << "crm.list_" << "x";
        QTest::newRow("no method") << crm << "_" << "";
        QTest::newRow("no underscore") << crm << "crm.list" << "";
        // As many bytes as the method has characters, one of them not ASCII.
        QTest::newRow("an accented look-alike") << "crm.liste" << "crm.lisé_" << "";
        QTest::newRow("an accented method, unaccented") << "relevé.list" << "releve.list_" << "";
    }
    void onlyTheIssuedIdFindsItsEntry()
    {
        QFETCH(QString, method);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        PendingRequests table;
        const auto entry = sent(table, method, 60s);
        const std::string number = entry->id.substr(entry->id.rfind('_') + 1);
        const std::string lookalike = toStd(prefix) + number + toStd(suffix);
        QVERIFY(table.contains(entry->id));
        QVERIFY(!table.contains(lookalike));
        QVERIFY(!table.complete(lookalike, Json::object()));
        QVERIFY(!table.contains("crm.list_99999999999999999999999"));
        QCOMPARE(table.size(), size_t(1));
    }

    // Thousands in flight, answered in any order, each reply reaches its own
    // waiter once: ids one microsecond apart (a burst) and ids whose numbers
    // share their low bits (every one wants the same place in the table).
    void repliesInAnyOrderReachTheirOwnWaiters_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::newRow("a burst") << qint64(1);
        QTest::newRow("a second apart") << qint64(1000003);
        QTest::newRow("same low bits") << qint64(65536);
    }
    void repliesInAnyOrderReachTheirOwnWaiters()
    {
        QFETCH(qint64, step);
        const SteppingClock clock(step);
        PendingRequests table;
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 3000; ++i)
            outcomes.push_back(sent(table, QStringLiteral("bench.echo"), 60s));
        std::shuffle(outcomes.begin(), outcomes.end(), std::mt19937(7));
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const auto& out = outcomes[i];
            QVERIFY(table.complete(out->id, Json{{"id", out->id}}));
            QVERIFY(!table.complete(out->id, Json::object()));
            QCOMPARE(out->reply.value("id", std::string()), out->id);
            // The entries not answered yet are all still found.
            if (i % 500 == 0)
                for (size_t j = i + 1; j < outcomes.size(); ++j)
                    QVERIFY(table.contains(outcomes[j]->id));
        }
        QCOMPARE(table.size(), size_t(0));
    }

    // A request answered leaves nothing that fails later; the ones left
    // unanswered among many still time out, with their own texts.
    void answeredRequestsLeaveTheTimeOutsOfTheOthers()
    {
        PendingRequests table;
        const auto first = sent(table, QStringLiteral("devis.get"), 2500ms);
        std::vector<std::shared_ptr<Outcome>> answered;
        for (int i = 0; i < 3000; ++i)
            answered.push_back(sent(table, QStringLiteral("crm.list"), 2500ms));
        const auto last = sent(table, QStringLiteral("devis.list"), 2500ms);
        for (const auto& out : answered)
            QVERIFY(table.complete(out->id, Json::object()));
        QTRY_VERIFY(last->done);
        QVERIFY(first->done);
        QCOMPARE(first->failure, QStringLiteral("TimeoutException: Timeout sur devis.get après 2s"));
        QCOMPARE(last->failure, QStringLiteral("TimeoutException: Timeout sur devis.list après 2s"));
        QVERIFY(std::all_of(answered.begin(), answered.end(),
                            [](const auto& o) { return o->done && o->failure.isEmpty(); }));
        QCOMPARE(table.size(), size_t(0));
    }

    void aWaiterResumedByFailAllMayAddAnotherRequest()
    {
        PendingRequests table;
        std::shared_ptr<Outcome> retried;
        [](PendingRequests& t, std::shared_ptr<Outcome>& again) -> QCoro::Task<> {
            PendingRequests::ReplySlot slot;
            std::string id;
            t.add(QStringLiteral("crm.list"), 60s, slot, id);
            try {
                co_await slot.outcome();
            } catch (const std::exception&) {
                again = sent(t, QStringLiteral("ping"), 60s);
            }
        }(table, retried);
        table.failAll(
            std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
        QVERIFY(retried);
        QVERIFY(table.contains(retried->id));
        QCOMPARE(table.size(), size_t(1));
        table.failAll(
            std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
    }
};

QUORVAL_TEST_MAIN(TestPendingRequests)
#include "test_pending_requests.moc"
