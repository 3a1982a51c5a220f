// The daemon link's cost per reply: 10,000 requests in flight over loopback
// to the daemon peer (in its own thread), answered in random order once all
// have arrived. The peer builds its reply frames before sending the first
// one, and the figure is the client thread's own time (CPU time of that
// thread: sending, writing, reading, parsing, pairing and resuming the
// waiting task), so that neither the peer's work nor its pace is counted.
//
// The floor: a bare QWebSocket in the same thread sends the same request
// texts and receives the same reply texts from the same peer, counting them.
// Rounds of both alternate; medians are printed. Not a test: run it with
// `make bench`.

#include "bench_report.h"

#include "core/completion.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "support/daemon_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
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
    int failed = 0;
};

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
    QCoreApplication::exit(rc);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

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
        },
        Qt::BlockingQueuedConnection);

    Preferences::instance().setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
    Preferences::instance().setInt(QStringLiteral("daemon_port"), peer->port());
    Preferences::instance().setBool(QStringLiteral("daemon_use_tls"), false);

    int rc = 0;
    Figures figures;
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
    return figures.failed == 0 ? 0 : 1;
}
