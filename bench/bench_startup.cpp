// Start-up under Xvfb on the local stack, beside its floor measured in the
// same run with the same method: a bare Qt Quick program (a 1280 x 800
// window with one text). For the software renderer and for Qt's default one
// (software OpenGL here): the time from process creation to the first frame
// of the shipped program (its loading screen), of the test variant, and of
// the bare program; the peak resident memory of the test variant once the
// shell is shown after a sign-up, and of the bare window. Runs interleaved,
// each on a fresh preferences file; medians. Not a test: run it with
// `make bench` (under the shared lock: it uses the emulators' ports).
//
// The first frames are timed before the identity and document emulators
// start: no program reaches them before its first frame, and their virtual
// machine's background work (collector, compiler) lands on a run now and
// then, which moved a set's ratio by up to 0.07. The sign-ups that the
// memory figure needs come after, with the emulators.

#include "app_session.h"
#include "bench_report.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// A start's time varies by a tenth or more from one run to the next on this
// machine, and sets of fifteen runs gave ratios up to 0.07 apart: twenty-one
// runs of each program.
constexpr int kRuns = 21;
// The first run warms the file cache (libraries, fonts) and is not counted.
constexpr int kWarmUpRuns = 1;
// The peak memory varies by less than 1 %.
constexpr int kMemoryRuns = 5;
constexpr int kStepMs = 30000;
constexpr double kFirstFrameTargetMs = 300;
constexpr double kResidentTargetMib = 120;
constexpr double kFirstFrameRatioTarget = 1.2;
constexpr double kResidentRatioTarget = 1.5;

enum class Program { Bare, Shipped, TestVariant };

struct Sample {
    double frameMs = 0;
    double residentMib = 0;
};

// One start of `program`: its first frame and its peak memory, at its first
// frame or, with `signUp` (the test variant), with the shell shown after a
// sign-up.
std::optional<Sample> startOnce(Program program, bool softwareRenderer, bool signUp, QString& error)
{
    AppSession::Options options;
    options.appBinary = program == Program::Bare      ? QStringLiteral(QUORVAL_BARE_QUICK)
                        : program == Program::Shipped ? QStringLiteral(QUORVAL_SHIPPED_APP)
                                                      : QStringLiteral(QUORVAL_E2E_APP);
    options.devDaemonBinary = QStringLiteral(QUORVAL_DEV_DAEMON);
    if (softwareRenderer)
        options.extraEnvironment.insert(QStringLiteral("QT_QUICK_BACKEND"),
                                        QStringLiteral("software"));
    if (program == Program::Shipped)
        options.extraEnvironment.insert(QStringLiteral("QUORVAL_REPORT_FIRST_FRAME"),
                                        QStringLiteral("1"));
    AppSession session(options);
    if (!session.startStack() || !session.startApp() || !session.waitForFirstFrame(kStepMs)) {
        error = session.error() + QLatin1Char('\n') + session.appLog();
        return std::nullopt;
    }
    if (program != Program::Bare && session.firstFrameLocation() != QLatin1String("/loading"))
        std::fprintf(stderr, "the first frame showed %s, not /loading\n",
                     qPrintable(session.firstFrameLocation()));
    Sample sample;
    sample.frameMs = double(*session.firstFrameAfterStartNs()) / 1e6;
    if (signUp) {
        const QString email = QStringLiteral("bench-%1@example.com")
                                  .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        if (!session.finishOnboarding(kStepMs) ||
            !session.signUp(email, QStringLiteral("motdepasse-bench"), kStepMs) ||
            !session.waitForItem(QStringLiteral("appShell"), kStepMs) || !session.waitForFrame()) {
            error = session.error();
            return std::nullopt;
        }
    }
    sample.residentMib = double(session.peakResidentKib()) / 1024.0;
    if (program == Program::Shipped) // no hook to ask it to quit
        session.stopApp();
    else
        session.quitApp();
    return sample;
}

struct Series {
    std::vector<double> frameMs, residentMib;
    void add(const Sample& s)
    {
        frameMs.push_back(s.frameMs);
        residentMib.push_back(s.residentMib);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);

    const bool renderers[] = {true, false};
    const char* const rendererNames[] = {"software", "default"};
    const Program programs[] = {Program::Bare, Program::Shipped, Program::TestVariant};
    const char* const names[] = {"bare", "shipped", "test variant"};
    // The first frames (and the memory at them) of the three programs.
    Series series[2][3];
    for (int run = -kWarmUpRuns; run < kRuns; ++run) {
        for (int r = 0; r < 2; ++r) {
            // Each program takes each place in the order in turn, so that
            // none always starts right after the same one.
            for (int place = 0; place < 3; ++place) {
                const int p = (place + run + kWarmUpRuns) % 3;
                QString error;
                const auto sample = startOnce(programs[p], renderers[r], false, error);
                if (!sample) {
                    std::fprintf(stderr, "run %d (%s, %s) failed: %s\n", run, names[p],
                                 rendererNames[r], qPrintable(error));
                    return 1;
                }
                std::fprintf(stderr, "run %d%s, %s renderer, %s: first frame %.1f ms, %.1f MiB\n",
                             run, run < 0 ? " (warm-up)" : "", rendererNames[r], names[p],
                             sample->frameMs, sample->residentMib);
                if (run >= 0)
                    series[r][p].add(*sample);
            }
        }
    }

    // The test variant's memory with the shell shown, after a sign-up.
    LocalEmulators emulators;
    if (!emulators.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(emulators.error()));
        return 1;
    }
    std::vector<double> shellMib[2];
    for (int run = 0; run < kMemoryRuns; ++run) {
        for (int r = 0; r < 2; ++r) {
            QString error;
            const auto sample = startOnce(Program::TestVariant, renderers[r], true, error);
            if (!sample) {
                std::fprintf(stderr, "sign-up run %d (%s) failed: %s\n", run, rendererNames[r],
                             qPrintable(error));
                return 1;
            }
            std::fprintf(stderr, "sign-up run %d, %s renderer: %.1f MiB with the shell shown\n",
                         run, rendererNames[r], sample->residentMib);
            shellMib[r].push_back(sample->residentMib);
        }
    }

    std::printf("bench_startup: Xvfb, 1280 x 800; first frames: median of %d runs; memory with "
                "the shell shown: median of %d runs\n",
                kRuns, kMemoryRuns);
    for (int r = 0; r < 2; ++r) {
        const Series& bare = series[r][0];
        std::printf(" %s renderer:\n",
                    renderers[r] ? "software" : "Qt's default (software OpenGL)");
        Bench::print({.what = "first frame of the loading screen, shipped program",
                      .value = median(series[r][1].frameMs),
                      .unit = "ms",
                      .floorWhat = "bare Qt Quick window with one text",
                      .floor = median(bare.frameMs),
                      .ratioTarget = renderers[r] ? kFirstFrameRatioTarget : 0,
                      // software OpenGL keeps even the bare window over it here
                      .valueTarget = renderers[r] ? kFirstFrameTargetMs : 0});
        Bench::print({.what = "first frame, test variant",
                      .value = median(series[r][2].frameMs),
                      .unit = "ms",
                      .floorWhat = "bare Qt Quick window with one text",
                      .floor = median(bare.frameMs)});
        Bench::print({.what = "peak resident memory, shell shown after a sign-up",
                      .value = median(shellMib[r]),
                      .unit = "MiB",
                      .floorWhat = "bare window",
                      .floor = median(bare.residentMib),
                      .ratioTarget = renderers[r] ? kResidentRatioTarget : 0,
                      // software OpenGL's own buffers are not the program's
                      .valueTarget = renderers[r] ? kResidentTargetMib : 0});
        std::printf("      (shipped program at its first frame: %.1f MiB)\n",
                    median(series[r][1].residentMib));
    }
    return 0;
}
