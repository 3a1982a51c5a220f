// Start-up of the application (its test variant, which only adds the hook
// that reports the first frame) under Xvfb with the software renderer, on
// the local stack: the time from process creation to the first frame of the
// loading screen, and the peak resident memory once the shell is shown.
// Median of several runs, each on a fresh preferences file. Not a test: run
// it with `make bench`.

#include "app_session.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 9;
// The first run warms the file cache (libraries, fonts) and is not counted.
constexpr int kWarmUpRuns = 1;
constexpr int kStepMs = 30000;
constexpr double kFirstFrameTargetMs = 300;
constexpr double kResidentTargetMib = 120;

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);

    AppSession::Options options;
    options.appBinary = QStringLiteral(QUORVAL_E2E_APP);
    options.devDaemonBinary = QStringLiteral(QUORVAL_DEV_DAEMON);
    options.extraEnvironment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));

    LocalEmulators emulators;
    if (!emulators.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(emulators.error()));
        return 1;
    }

    std::vector<double> firstFrameMs;
    std::vector<double> residentMib;
    for (int run = -kWarmUpRuns; run < kRuns; ++run) {
        AppSession session(options);
        if (!session.startStack() || !session.startApp() || !session.waitForFrame(kStepMs)
            || !session.firstFrameAfterStartNs()) {
            std::fprintf(stderr, "run %d failed: %s\n%s\n", run, qPrintable(session.error()),
                         qPrintable(session.appLog()));
            return 1;
        }
        if (session.firstFrameLocation() != QLatin1String("/loading"))
            std::fprintf(stderr, "run %d: the first frame showed %s, not /loading\n", run,
                         qPrintable(session.firstFrameLocation()));
        const double frameMs = double(*session.firstFrameAfterStartNs()) / 1e6;

        const QString email = QStringLiteral("bench-%1@example.com")
                                  .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        if (!session.finishOnboarding(kStepMs) || !session.signUp(email, QStringLiteral("motdepasse-bench"), kStepMs)
            || !session.waitForItem(QStringLiteral("appShell"), kStepMs) || !session.waitForFrame()) {
            std::fprintf(stderr, "run %d failed: %s\n", run, qPrintable(session.error()));
            return 1;
        }
        const double resident = double(session.peakResidentKib()) / 1024.0;
        session.quitApp();
        std::fprintf(stderr, "run %d%s: first frame %.1f ms, peak resident %.1f MiB\n", run,
                     run < 0 ? " (warm-up)" : "", frameMs, resident);
        if (run >= 0) {
            firstFrameMs.push_back(frameMs);
            residentMib.push_back(resident);
        }
    }

    const double frame = median(firstFrameMs);
    const double resident = median(residentMib);
    std::printf("start-up, median of %d runs (Xvfb, software renderer):\n", kRuns);
    std::printf("  first frame of the loading screen: %.1f ms after process start (target %.0f ms) %s\n",
                frame, kFirstFrameTargetMs, frame <= kFirstFrameTargetMs ? "ok" : "OVER");
    std::printf("  peak resident memory with the shell shown: %.1f MiB (target %.0f MB) %s\n",
                resident, kResidentTargetMib,
                resident <= kResidentTargetMib ? "ok" : "OVER");
    return 0;
}
