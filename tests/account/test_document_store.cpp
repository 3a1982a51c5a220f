/*
 * Runs DocumentStore against the document emulator, and against a loopback HTTP stub for replies
 * the emulator would not give. Store calls return coroutine tasks: TaskWait::result drives one to
 * its end and hands back its value, while failureOf does the same for a task that must fail and
 * gives the error kind. A slot ending in _data supplies the rows for the slot of the same name,
 * which then runs once per row. The tests share one store, and their state lives in the emulator,
 * which init clears.
 */
#include "core/platform/document_store.h"
#include "core/request_error.h"
#include "support/task_wait.h"
#include "support/fixtures/emulators.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QDateTime>

namespace {
const QString kUsers = QStringLiteral("users");

// Catches RequestError alone, so an exception of another type leaves the helper uncaught. A task
// that succeeds ends in qFatal, which stops the whole test program instead of failing a single
// row.
RequestError::Kind failureOf(QCoro::Task<> task)
{
    try {
        // A QCoro task can be moved but not copied, hence the move.
        TaskWait::result(std::move(task));
    } catch (const RequestError& e) {
        return e.kind();
    }
    qFatal("the task did not fail");
}
} // namespace

class TestDocumentStore : public QObject {
    Q_OBJECT
    DocumentStore m_store{Emulators::documentEndpoint(), nullptr};

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so ids such as u1 can be
    // reused. If the reset fails, the test itself is not run.
    void init() { QVERIFY(Emulators::resetDocuments()); }

    void setWithMergeKeepsOtherFieldsAndStampsServerTime()
    {
        // A missing document is an ordinary answer with exists set to false, not an exception.
        // This also proves that the merge below has to create it.
        QVERIFY(!TaskWait::result(m_store.get(kUsers, QStringLiteral("u1"))).exists);
        TaskWait::result(m_store.setMerge(kUsers, QStringLiteral("u1"),
                                   {{QStringLiteral("email"), QStringLiteral("a@b.fr")},
                                    {QStringLiteral("n"), 3},
                                    {QStringLiteral("tags"), QStringList{QStringLiteral("x")}}}));
        // The bound lies a minute back to allow for a server clock that runs behind: with a local
        // time of 12:00:00, a stamp of 11:59:30 still passes.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        // This write names created_at alone, so the other fields checked below can come only from
        // the first write. A write that replaced the document would lose them.
        TaskWait::result(m_store.setMerge(kUsers, QStringLiteral("u1"),
                                   {{QStringLiteral("created_at"), DocumentStore::serverTimestamp()}}));

        const DocumentSnapshot doc = TaskWait::result(m_store.get(kUsers, QStringLiteral("u1")));
        QVERIFY(doc.exists);
        QCOMPARE(doc.id, QStringLiteral("u1"));
        QCOMPARE(doc.fields.value(QStringLiteral("email")), QVariant(QStringLiteral("a@b.fr")));
        QCOMPARE(doc.fields.value(QStringLiteral("n")).toLongLong(), 3);
        // value(0) gives an empty variant when the list is empty, so a lost list fails the
        // comparison instead of reading out of range.
        QCOMPARE(doc.fields.value(QStringLiteral("tags")).toList().value(0).toString(), QStringLiteral("x"));
        const QDateTime stamped = doc.fields.value(QStringLiteral("created_at")).toDateTime();
        QVERIFY(stamped.isValid() && stamped > before);
    }

    void updateNeedsAnExistingDocument()
    {
        QCOMPARE(failureOf(m_store.update(kUsers, QStringLiteral("ghost"),
                                          {{QStringLiteral("status"), QStringLiteral("deleted")}})),
                 RequestError::Kind::General);
        // The refused update must not leave a document behind, as an update that creates what it
        // misses would.
        QVERIFY(!TaskWait::result(m_store.get(kUsers, QStringLiteral("ghost"))).exists);
    }

    void collectionComesOrderedDescending()
    {
        const QDateTime base = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
        // Written as mid, old, new, which is neither the expected order nor its reverse. The dates
        // become 6, 2 and 10 January, so descending gives new, mid, old; sorting by id would not
        // give that either.
        for (const auto& [id, days] : QList<std::pair<QString, int>>{{"mid", 5}, {"old", 1}, {"new", 9}})
            TaskWait::result(m_store.setMerge(kUsers, id, {{QStringLiteral("created_at"), base.addDays(days)}}));
        // This document lacks the field used for ordering, and the query is expected to leave it
        // out: four are stored, three come back.
        TaskWait::result(m_store.setMerge(kUsers, QStringLiteral("undated"), {{QStringLiteral("email"), QString()}}));
        QStringList ids;
        for (const DocumentSnapshot& doc : TaskWait::result(m_store.orderedDescending(kUsers, QStringLiteral("created_at"))))
            ids << doc.id;
        QCOMPARE(ids, (QStringList{"new", "mid", "old"}));
    }

    // An id is one path segment: it can never reach another document.
    void idsThatLeaveTheirSegmentAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        // Put into a path as it stands, users/other/../u1 would resolve to users/u1, another
        // document.
        QTest::newRow("separator") << "other/../u1";
        QTest::newRow("parent") << "..";
        // An empty segment would leave a path that names the collection rather than a document.
        QTest::newRow("empty") << "";
    }

    void idsThatLeaveTheirSegmentAreRefused()
    {
        QFETCH(QString, id);
        QCOMPARE(failureOf(m_store.setMerge(kUsers, id, {{QStringLiteral("a"), 1}})), RequestError::Kind::General);
        // Orders by the field the refused write carried, so a document that had been stored in
        // this collection after all would be listed.
        QCOMPARE(TaskWait::result(m_store.orderedDescending(kUsers, QStringLiteral("a"))).size(), 0);
    }

    // Each kind of the wire form, as a reply brings it; the reading once
    // took the kind's name from a value already gone.
    void valuesOfEveryKindAreRead_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << QByteArray(R"({"stringValue":"Dupont"})") << QVariant(QStringLiteral("Dupont"));
        // The wire form carries 64-bit integers as JSON strings, since a double holds whole
        // numbers exactly only up to 2^53.
        QTest::newRow("integer as text") << QByteArray(R"({"integerValue":"42"})") << QVariant(qlonglong(42));
        QTest::newRow("double") << QByteArray(R"({"doubleValue":1.5})") << QVariant(1.5);
        QTest::newRow("boolean") << QByteArray(R"({"booleanValue":true})") << QVariant(true);
        QTest::newRow("timestamp")
            << QByteArray(R"({"timestampValue":"2024-01-02T03:04:05.678Z"})")
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
        QTest::newRow("point, a coordinate of 0 left out")
            << QByteArray(R"({"geoPointValue":{"latitude":48.85}})")
            << QVariant(QVariantMap{{QStringLiteral("latitude"), 48.85}, {QStringLiteral("longitude"), 0.0}});
        // Decoding has to recurse through both wrappers: mapValue and arrayValue disappear,
        // leaving the key l with a list that holds x.
        QTest::newRow("list in a map")
            << QByteArray(R"({"mapValue":{"fields":{"l":{"arrayValue":{"values":[{"stringValue":"x"}]}}}}})")
            << QVariant(QVariantMap{{QStringLiteral("l"), QVariantList{QStringLiteral("x")}}});
    }

    void valuesOfEveryKindAreRead()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QVariant, expected);
        QCOMPARE(DocumentStore::decodeValue(JsonUtil::parse(wire)), expected);
    }

    void oddOrSilentServicesFailCleanly_data()
    {
        QTest::addColumn<int>("status"); // 0: accepts and never answers
        QTest::addColumn<QByteArray>("body");
        // The kind travels as an int, which a test column can hold and print without registering
        // the enum.
        QTest::addColumn<int>("kind");
        QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << int(RequestError::Kind::General);
        // One unreadable field fails the whole read; the document is not returned with that field
        // dropped.
        QTest::newRow("unknown value type")
            << 200 << QByteArray(R"({"name":"x/users/u","fields":{"a":{"oddValue":1}}})")
            << int(RequestError::Kind::General);
        QTest::newRow("server error") << 503 << QByteArray(R"({"error":{"status":"UNAVAILABLE"}})")
                                      << int(RequestError::Kind::General);
        // A coordinate or a list of another kind is a fault of the reply, not
        // an exception of the JSON library's that nobody catches.
        QTest::newRow("coordinate not a number")
            << 200
            << QByteArray(R"({"name":"x/users/u","fields":{"g":{"geoPointValue":{"latitude":1,"longitude":[]}}}})")
            << int(RequestError::Kind::General);
        QTest::newRow("list values not a list")
            << 200 << QByteArray(R"({"name":"x/users/u","fields":{"l":{"arrayValue":{"values":{"a":1}}}}})")
            << int(RequestError::Kind::General);
        QTest::newRow("never answers") << 0 << QByteArray() << int(RequestError::Kind::Timeout);
    }

    void oddOrSilentServicesFailCleanly()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        LoopbackHttpServer stub;
        if (status == 0)
            stub.staySilent();
        else
            stub.respond(status, body);
        DocumentStore store({stub.url(), Emulators::projectId()}, nullptr);
        // Wraps the typed get in a task without a value, as failureOf takes. The lambda needs a
        // name: the coroutine reads its captures through the closure, which must exist until the
        // task ends. The 200 ms limit is what ends the row that gets no answer.
        auto read = [&]() -> QCoro::Task<> { co_await store.get(kUsers, QStringLiteral("u"), std::chrono::milliseconds(200)); };
        QCOMPARE(int(failureOf(read())), kind);
    }
};

QUORVAL_TEST_MAIN(TestDocumentStore)
#include "test_document_store.moc"
