// Long lists read over the cores: every chunk once, the caller never left
// waiting on a busy pool, and the records, their order and the failures the
// same as a read from first to last (the tree's, in one pass).

#include "core/json_document.h"
#include "core/models/crm_contact.h"
#include "core/models/list_read.h"
#include "core/parallel_chunks.h"
#include "support/test_main.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// A list of `count` contacts whose members at `bad` are of the wrong kind
// (each its own failure), in the shape of a "crm.list" reply's list.
Json contactList(size_t count, const std::map<size_t, std::pair<const char*, Json>>& bad)
{
    Json list = Json::array();
    for (size_t i = 0; i < count; ++i) {
        Json c = {{"id", "ct_" + std::to_string(i)},
                  {"first_name", "Prénom " + std::to_string(i)},
                  {"tags", Json::array({"chantier", i % 2 ? "vip" : "relance"})},
                  {"interactions", Json::array({Json{{"kind", "appel"}, {"content", "Rappel"}}})},
                  {"extra", Json{{"siret", std::to_string(i)}}}};
        if (const auto it = bad.find(i); it != bad.end())
            c[it->second.first] = it->second.second;
        list.push_back(std::move(c));
    }
    return list;
}

QStringList idsOf(const QList<CrmContact>& contacts)
{
    QStringList out;
    for (const CrmContact& c : contacts)
        out << c.id();
    return out;
}

template <class Read>
QString failureOf(Read&& read)
{
    try {
        read();
    } catch (const ReplyShape::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestListRead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyItemIsWorkedOnOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chunk");
        QTest::newRow("nothing") << 0 << 4;
        QTest::newRow("one") << 1 << 4;
        QTest::newRow("under a chunk") << 3 << 4;
        QTest::newRow("one chunk exactly") << 4 << 4;
        QTest::newRow("a chunk and one") << 5 << 4;
        QTest::newRow("a short last chunk") << 1000 << 7;
        QTest::newRow("one item a chunk") << 5000 << 1;
    }

    void everyItemIsWorkedOnOnce()
    {
        QFETCH(int, count);
        QFETCH(int, chunk);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<int> misshapen{0};
        ParallelChunks::run(size_t(count), size_t(chunk), [&](size_t begin, size_t end) {
            if (begin % size_t(chunk) != 0 || end - begin > size_t(chunk) || end > size_t(count))
                ++misshapen;
            for (size_t i = begin; i < end; ++i)
                ++runs[i];
        });
        QCOMPARE(misshapen.load(), 0);
        for (size_t i = 0; i < runs.size(); ++i)
            QCOMPARE(runs[i].load(), 1);
    }

    // Every worker of the pool held by another task: the caller does all the
    // work itself instead of waiting for one.
    void aBusyPoolLeavesTheWorkToTheCaller()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        QSemaphore held;
        std::atomic<int> holding{0};
        for (int i = 0; i < workers; ++i)
            pool->start([&] {
                ++holding;
                held.acquire();
            });
        QVERIFY(QTest::qWaitFor([&] { return holding.load() == workers; }));
        std::mutex lock;
        std::set<std::thread::id> threads;
        ParallelChunks::run(1000, 10, [&](size_t, size_t) {
            const std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        });
        held.release(workers);
        pool->waitForDone();
        QCOMPARE(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }

    // Unreadable contacts at the edges of the chunks: left out in both
    // forms, the same records kept in their order, the same failures kept.
    void readableRecordsAreThoseOfOnePass()
    {
        constexpr size_t k = ListRead::kChunk;
        const size_t count = 3 * k + 17;
        const std::map<size_t, std::pair<const char*, Json>> bad = {
            {0, {"first_name", 12}},
            {k - 1, {"tags", "chantier"}},
            {k, {"extra", Json::array()}},
            {2 * k + 5, {"interactions", Json::array({Json{{"content", 3}}})}},
            {count - 1, {"id", 1.5}}};
        const Json tree = contactList(count, bad);
        const std::string text = tree.dump();
        const JsonUtil::Document document = JsonUtil::Document::parse(std::string_view(text));

        ListRead::Skipped<JsonElement> fromDocument;
        const QList<CrmContact> read = ListRead::readable<CrmContact>(document.root(), fromDocument, 3);
        ListRead::Skipped<Json> fromTree;
        const QList<CrmContact> reference = ListRead::readable<CrmContact>(tree, fromTree, 3);

        QStringList expected;
        for (size_t i = 0; i < count; ++i)
            if (!bad.count(i))
                expected << QStringLiteral("ct_%1").arg(i);
        QCOMPARE(idsOf(read), expected);
        QVERIFY(read == reference);
        QCOMPARE(fromDocument.count, 5);
        QCOMPARE(fromTree.count, 5);
        QCOMPARE(fromDocument.first.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i)
            QCOMPARE(QString::fromStdString(fromDocument.first[i].failure),
                     QString::fromStdString(fromTree.first[i].failure));
        QCOMPARE(QString::fromStdString(fromDocument.first[1].failure),
                 QStringLiteral("\"tags\" : liste attendu, reçu string"));
    }

    // A list that fails as a whole fails with its first unreadable record,
    // wherever the chunks that hold the others are read.
    void aStrictListFailsWithItsFirstBadRecord()
    {
        constexpr size_t k = ListRead::kChunk;
        const Json tree = contactList(4 * k, {{3 * k + 1, {"first_name", 12}}, {k + 3, {"tags", 1}}});
        const std::string text = tree.dump();
        const JsonUtil::Document document = JsonUtil::Document::parse(std::string_view(text));
        const QString expected = QStringLiteral("\"tags\" : liste attendu, reçu number");
        QCOMPARE(failureOf([&] { ListRead::all<CrmContact>(document.root()); }), expected);
        QCOMPARE(failureOf([&] { ListRead::all<CrmContact>(tree); }), expected);
        const Json good = contactList(2 * k + 1, {});
        const std::string goodText = good.dump();
        const JsonUtil::Document goodDocument = JsonUtil::Document::parse(std::string_view(goodText));
        QVERIFY(ListRead::all<CrmContact>(goodDocument.root()) == ListRead::all<CrmContact>(good));
    }
};

QUORVAL_TEST_MAIN(TestListRead)
#include "test_list_read.moc"
