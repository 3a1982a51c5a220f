// Throughput of the daemon link: 10,000 requests in flight over loopback to
// the daemon peer (in its own thread), answered in random order once all
// have arrived. One warm-up round, then a measured one. Prints replies per
// second and microseconds per dispatched reply frame. Not a test: run it
// with `make bench`.

#include "core/completion.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "support/daemon_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace {

constexpr int kRequests = 10000;

struct Round {
    QElapsedTimer clock;
    std::atomic<qint64> answeringNs{0}; // set by the peer's thread
    qint64 sentNs = 0;
    qint64 lastNs = 0;
    int done = 0;
    int failed = 0;
    Completion<> finished;
};

QCoro::Task<> sendOne(DaemonProvider& link, int i, Round& round)
{
    try {
        Json params{{"n", i}}; // built outside the co_await (GCC 12 fails on braced Json inside it)
        co_await link.sendMcpRequest(QStringLiteral("bench.echo"), std::move(params));
    } catch (const std::exception&) {
        ++round.failed;
    }
    if (++round.done == kRequests) {
        round.lastNs = round.clock.nsecsElapsed();
        round.finished.complete();
    }
}

QCoro::Task<> runRound(DaemonProvider& link, Round& round)
{
    round.clock.start();
    for (int i = 0; i < kRequests; ++i)
        sendOne(link, i, round);
    round.sentNs = round.clock.nsecsElapsed();
    co_await round.finished.wait();
}

QCoro::Task<> drive(DaemonProvider& link, Round& warmUp, Round& measured, int& rc)
{
    co_await link.connect();
    if (!link.isConnected()) {
        std::fprintf(stderr, "bench_link: no link to the peer\n");
        rc = 1;
    } else {
        co_await runRound(link, warmUp);
        co_await runRound(link, measured);
    }
    QCoreApplication::exit(rc);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

    Round warmUp, measured;
    Round* current = &warmUp;

    QThread peerThread;
    auto* peer = new DaemonPeer;
    peer->moveToThread(&peerThread);
    peerThread.start();
    std::vector<Json> held;
    held.reserve(kRequests);
    QMetaObject::invokeMethod(
        peer,
        [&] {
            peer->listen();
            peer->setHandler(QStringLiteral("bench.echo"), [&](const Json& request) -> std::optional<Json> {
                held.push_back(request);
                if (int(held.size()) == kRequests) {
                    std::shuffle(held.begin(), held.end(), std::mt19937(20260101));
                    Round* round = current;
                    current = &measured;
                    round->answeringNs = round->clock.nsecsElapsed();
                    for (const Json& r : held)
                        peer->answer(r, DaemonPeer::okReply(r, r["params"]));
                    held.clear();
                    peer->clearFrames();
                }
                return std::nullopt;
            });
        },
        Qt::BlockingQueuedConnection);

    Preferences::instance().setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
    Preferences::instance().setInt(QStringLiteral("daemon_port"), peer->port());
    Preferences::instance().setBool(QStringLiteral("daemon_use_tls"), false);

    int rc = 0;
    DaemonProvider link(nullptr);
    QMetaObject::invokeMethod(&app, [&] { drive(link, warmUp, measured, rc); }, Qt::QueuedConnection);
    rc = app.exec();

    QMetaObject::invokeMethod(peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (rc != 0)
        return rc;

    const Round& r = measured;
    const double totalS = double(r.lastNs) / 1e9;
    std::printf("bench_link: %d requests in flight, answered in random order, %d failed\n", kRequests, r.failed);
    std::printf("  sent in %.1f ms; last reply after %.1f ms\n", double(r.sentNs) / 1e6, totalS * 1e3);
    std::printf("  replies per second: %.0f (target >= 50000)\n", kRequests / totalS);
    std::printf("  microseconds per dispatched reply frame: %.2f\n",
                double(r.lastNs - r.answeringNs) / 1e3 / kRequests);
    return r.failed == 0 ? 0 : 1;
}
