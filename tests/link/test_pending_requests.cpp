// The link's table of pending requests, without a socket (the ids are
// checked through the link in test_daemon_requests).

#include "core/providers/pending_requests.h"
#include "core/request_error.h"
#include "support/test_main.h"

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {
// Follows one entry: its reply or the text of its failure.
struct Outcome {
    bool done = false;
    Json reply;
    QString failure;
};

QCoro::Task<> follow(Completion<Json> slot, std::shared_ptr<Outcome> out)
{
    try {
        out->reply = co_await slot.wait();
    } catch (const std::exception& e) {
        out->failure = RequestError::textOf(e);
    }
    out->done = true;
}

std::shared_ptr<Outcome> followed(const PendingRequests::Entry& entry)
{
    auto out = std::make_shared<Outcome>();
    follow(entry.reply, out);
    return out;
}
} // namespace

class TestPendingRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anEntryEndsByItsTimeOutOrWithTheLink()
    {
        PendingRequests table;
        const auto late = table.add(QStringLiteral("devis.get"), 2500ms);
        const auto timedOut = followed(late);
        const auto dropped = followed(table.add(QStringLiteral("crm.list"), 60s));
        QVERIFY(!table.complete("unknown_1", Json::object()));

        QTRY_VERIFY(timedOut->done);
        QCOMPARE(timedOut->failure,
                 QStringLiteral("TimeoutException: Timeout sur devis.get après 2s"));
        QVERIFY(!dropped->done);
        QVERIFY(!table.contains(late.id));
        QVERIFY(!table.complete(late.id, Json::object())); // a late reply finds nothing

        table.failAll(
            std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
        QVERIFY(dropped->done);
        QCOMPARE(dropped->failure, QStringLiteral("Exception: Connexion fermée"));
        QCOMPARE(table.size(), size_t(0));
    }

    void aReplyCompletesItsEntryWithTheWholeMap()
    {
        PendingRequests table;
        const auto entry = table.add(QStringLiteral("devis.list"), 60s);
        const auto out = followed(entry);
        QVERIFY(table.complete(entry.id, Json{{"id", entry.id}, {"status", "ok"}, {"result", 1}}));
        QVERIFY(out->done);
        QCOMPARE(out->reply.value("result", 0), 1);
        QVERIFY(!table.complete(entry.id, Json::object())); // only once
    }

    void aWaiterResumedByFailAllMayAddAnotherRequest()
    {
        PendingRequests table;
        std::optional<PendingRequests::Entry> retried;
        const Completion<Json> first = table.add(QStringLiteral("crm.list"), 60s).reply;
        [](PendingRequests& t, Completion<Json> slot,
           std::optional<PendingRequests::Entry>& again) -> QCoro::Task<> {
            try {
                co_await slot.wait();
            } catch (const std::exception&) {
                again = t.add(QStringLiteral("ping"), 60s);
            }
        }(table, first, retried);
        table.failAll(
            std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
        QVERIFY(retried);
        QVERIFY(table.contains(retried->id));
        QCOMPARE(table.size(), size_t(1));
    }
};

QUORVAL_TEST_MAIN(TestPendingRequests)
#include "test_pending_requests.moc"
