// The daemon link's cost per reply: 10,000 requests in flight over loopback
// to the daemon peer (in its own thread), answered in random order once all
// have arrived. The peer builds its reply frames before sending the first
// one, and the figure is the client thread's own time (CPU time of that
// thread: sending, writing, reading, parsing, pairing and resuming the
// waiting task), so that neither the peer's work nor its pace is counted.
//
// The floor: a bare QWebSocket in the same thread sends the same request
// texts and receives the same reply texts from the same peer, counting them.
// Rounds of both alternate; medians are printed.
//
// Then large replies (just under 16 MiB: one long text read as a tree, and
// a list of 60,000 records kept as its document): the longest the GUI
// thread went without handling its events while each came in and was
// delivered (target <= 16 ms), a 1 ms timer ticking beside; floor: the
// longest gap of the same timer over an idle wait as long. Not a test: run
// it with `make bench`.

#include "bench_report.h"

#include "core/completion.h"
#include "core/json_document.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "support/daemon_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr int kRequests = 10000;
constexpr int kRounds = 9;
constexpr double kRatioTarget = 3;
constexpr double kRepliesPerSecondTarget = 50000;
const QString kMethod = QStringLiteral("bench.echo");

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One round on the client's side: its CPU time and its wall time from the
// first send to the last reply.
struct Round {
    qint64 cpuStart = 0;
    QElapsedTimer wall;
    qint64 cpuNs = 0;
    qint64 wallNs = 0;
    int done = 0;
    int failed = 0;
    Completion<> finished;

    void start()
    {
        cpuStart = threadCpuNs();
        wall.start();
    }
    void countOne()
    {
        if (++done < kRequests)
            return;
        cpuNs = threadCpuNs() - cpuStart;
        wallNs = wall.nsecsElapsed();
        finished.complete();
    }
};

// The peer's side of the rounds, in the peer's thread: holds the requests,
// and once the last has come builds every reply (shuffled), then sends them.
class HoldingPeer {
public:
    explicit HoldingPeer(DaemonPeer& peer) : m_peer(peer) {}

    void install()
    {
        m_peer.setHandler(kMethod, [this](const Json& request) -> std::optional<Json> {
            m_held.push_back(request);
            if (int(m_held.size()) == kRequests)
                answerAll();
            return std::nullopt;
        });
    }
    // The request texts of the last round, as the peer received them.
    QStringList lastRequestTexts() const { return m_lastTexts; }

private:
    void answerAll()
    {
        std::shuffle(m_held.begin(), m_held.end(), m_random);
        std::vector<DaemonPeer::PreparedAnswer> answers;
        answers.reserve(m_held.size());
        for (const Json& r : m_held)
            answers.push_back(m_peer.prepareAnswer(r, DaemonPeer::okReply(r, r["params"])));
        m_lastTexts.clear();
        for (const QString& f : m_peer.frames())
            if (f.contains(kMethod))
                m_lastTexts.append(f);
        m_held.clear();
        m_peer.clearFrames();
        for (const auto& a : answers)
            DaemonPeer::sendPrepared(a);
    }

    DaemonPeer& m_peer;
    std::vector<Json> m_held;
    QStringList m_lastTexts;
    std::mt19937 m_random{20260101};
};

QCoro::Task<> sendOne(DaemonProvider& link, Json& prepared, Round& round)
{
    try {
        Json params = std::move(prepared);
        co_await link.sendMcpRequest(kMethod, std::move(params));
    } catch (const std::exception&) {
        ++round.failed;
    }
    round.countOne();
}

QCoro::Task<> linkRound(DaemonProvider& link, Round& round)
{
    // The callers' parameters are theirs to build, not the link's.
    std::vector<Json> params;
    params.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i)
        params.push_back(Json::object({{"n", i}}));
    round.start();
    for (Json& p : params)
        sendOne(link, p, round);
    co_await round.finished.wait();
}

QCoro::Task<> echoRound(QWebSocket& socket, const QStringList& texts, Round& round)
{
    const auto counting =
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&round] { round.countOne(); });
    round.start();
    for (const QString& text : texts)
        socket.sendTextMessage(text);
    co_await round.finished.wait();
    QObject::disconnect(counting);
}

struct Figures {
    std::vector<double> linkCpuUs, linkWallUs, echoCpuUs;
    std::vector<double> textStallMs, listStallMs, idleStallMs;
    double textMb = 0, listMb = 0;
    int failed = 0;
};

constexpr int kLargeRounds = 7;
const QString kLargeText = QStringLiteral("bench.large_text");
const QString kLargeList = QStringLiteral("bench.large_list");

Json largeText()
{
    return Json{{"path", "exports/journal.csv"},
                {"content", std::string(15 * 1024 * 1024, 'x')}};
}

Json largeList()
{
    Json items = Json::array();
    for (int i = 0; i < 60000; ++i)
        items.push_back(Json{{"id", "ct_" + std::to_string(i)},
                             {"nom", "Client n°" + std::to_string(i) + " SARL"},
                             {"email", "contact" + std::to_string(i) + "@exemple.fr"},
                             {"montant", 1250.5 + i},
                             {"tags", Json::array({"chantier", "relance"})},
                             {"notes", "Rappeler après 18 h pour le devis de rénovation."},
                             {"date_unix", 1767225600 + i}});
    return Json{{"contacts", std::move(items)}};
}

// The longest gap between the ticks of a 1 ms timer while `work` runs.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        tick();
        m_timer.stop();
        return double(m_longestNs) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

QCoro::Task<> largeReplies(DaemonProvider& link, Figures& figures)
{
    StallWatch watch;
    for (int i = -1; i < kLargeRounds; ++i) {
        QElapsedTimer wall;
        wall.start();
        watch.start();
        try {
            const Json reply = co_await link.sendMcpRequest(kLargeText, Json::object());
            figures.textMb = double(reply["result"]["content"].get_ref<const std::string&>().size()) / 1e6;
        } catch (const std::exception&) {
            ++figures.failed;
        }
        const double textMs = watch.stopMs();
        watch.start();
        try {
            const JsonUtil::Document reply =
                co_await link.sendMcpRequestDocument(kLargeList, Json::object());
            if (!reply.root().is_object())
                ++figures.failed;
        } catch (const std::exception&) {
            ++figures.failed;
        }
        const double listMs = watch.stopMs();
        // The floor: the same timer over an idle wait as long as both.
        const qint64 waited = wall.elapsed();
        watch.start();
        Completion<> idle;
        QTimer::singleShot(int(waited), [idle]() mutable { idle.complete(); });
        co_await idle.wait();
        const double idleMs = watch.stopMs();
        if (i < 0)
            continue;
        figures.textStallMs.push_back(textMs);
        figures.listStallMs.push_back(listMs);
        figures.idleStallMs.push_back(idleMs);
    }
}

double perReplyUs(qint64 ns)
{
    return double(ns) / 1e3 / kRequests;
}

QCoro::Task<> drive(DaemonProvider& link, QWebSocket& echo, const QString& url,
                    HoldingPeer& holding, Figures& figures, int& rc)
{
    co_await link.connect();
    Completion<bool> opened;
    QObject::connect(&echo, &QWebSocket::connected, [opened]() mutable { opened.complete(true); });
    echo.open(QUrl(url));
    const bool echoOpen = (co_await opened.waitFor(std::chrono::seconds(10))).value_or(false);
    if (!link.isConnected() || !echoOpen) {
        std::fprintf(stderr, "bench_link: no link to the peer\n");
        rc = 1;
        QCoreApplication::exit(rc);
        co_return;
    }
    for (int i = -1; i < kRounds; ++i) { // round -1 warms up
        Round l;
        co_await linkRound(link, l);
        const QStringList texts = holding.lastRequestTexts();
        Round e;
        co_await echoRound(echo, texts, e);
        if (i < 0)
            continue;
        figures.failed += l.failed;
        figures.linkCpuUs.push_back(perReplyUs(l.cpuNs));
        figures.linkWallUs.push_back(perReplyUs(l.wallNs));
        figures.echoCpuUs.push_back(perReplyUs(e.cpuNs));
    }
    co_await largeReplies(link, figures);
    QCoreApplication::exit(rc);
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

    int rc = 0;
    Figures figures;
    QThread peerThread;
    auto* peer = new DaemonPeer;
    HoldingPeer holding(*peer);
    peer->moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(
        peer,
        [&] {
            peer->listen();
            holding.install();
            const std::string list = DaemonPeer::okReply(Json{{"id", "x"}}, largeList()).dump();
            peer->replyOk(kLargeText, largeText());
            peer->replyOk(kLargeList, largeList());
            figures.listMb = double(list.size()) / 1e6;
        },
        Qt::BlockingQueuedConnection);

    Preferences::instance().setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
    Preferences::instance().setInt(QStringLiteral("daemon_port"), peer->port());
    Preferences::instance().setBool(QStringLiteral("daemon_use_tls"), false);

    {
        DaemonProvider link(nullptr);
        QWebSocket echo;
        const QString url = peer->url();
        QMetaObject::invokeMethod(
            &app, [&] { drive(link, echo, url, holding, figures, rc); }, Qt::QueuedConnection);
        rc = app.exec();
    }
    QMetaObject::invokeMethod(
        peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (rc != 0)
        return rc;

    const double client = median(figures.linkCpuUs);
    const double floor = median(figures.echoCpuUs);
    const double wire = median(figures.linkWallUs);
    std::printf("bench_link: %d requests in flight, answered in random order, median of %d "
                "rounds, %d failed\n",
                kRequests, kRounds, figures.failed);
    Bench::print({.what = "client per reply (send, read, parse, pair, resume)",
                  .value = client,
                  .unit = "µs",
                  .floorWhat = "bare QWebSocket sending the same requests, receiving the same replies",
                  .floor = floor,
                  .ratioTarget = kRatioTarget});
    std::printf("  replies per second over loopback, the peer included: %.0f (target >= %.0f) %s\n",
                1e6 / wire, kRepliesPerSecondTarget,
                1e6 / wire >= kRepliesPerSecondTarget ? "ok" : "MISSED");
    std::printf("  large replies, median of %d: a text of %.1f MB read as a tree, a list of "
                "%.1f MB kept as its document\n",
                kLargeRounds, figures.textMb, figures.listMb);
    const double idle = median(figures.idleStallMs);
    Bench::print({.what = "longest GUI-thread stall, the large text",
                  .value = median(figures.textStallMs),
                  .unit = "ms",
                  .floorWhat = "longest gap of the same timer, idle",
                  .floor = idle,
                  .valueTarget = 16});
    Bench::print({.what = "longest GUI-thread stall, the large list",
                  .value = median(figures.listStallMs),
                  .unit = "ms",
                  .floorWhat = "longest gap of the same timer, idle",
                  .floor = idle,
                  .valueTarget = 16});
    return figures.failed == 0 ? 0 : 1;
}
