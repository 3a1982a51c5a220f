// The agents screen's conversation of 2,000 messages (questions, Markdown
// replies each of its own text, tool chips in every state, errors) in the
// screen's own list of bubbles (MessageList) over the C++ message model,
// under Xvfb with the software renderer: the time to load it and show its
// end, and the time of every frame while it scrolls from top to bottom, in
// seven rounds, each on the conversation opened anew with nothing styled
// yet (the 99th percentile, the longest frame and the frames over 16 ms,
// medians of the rounds). Beside each figure, its floor: a bare list view
// of 2,000 plain Text delegates showing the same texts, in the same run;
// and, for the frames' own pace, a list of 2,000 empty Texts. Not a test:
// run it with `make bench` (bench/run.sh gives it its display).

#include "bench_report.h"
#include "median.h"

#include "core/models/chat_message.h"
#include "core/models/chat_message_model.h"
#include "core/platform/malloc_tuning.h"
#include "ui/markdown_style.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

constexpr int kMessages = 2000;
constexpr int kLoadRounds = 11;
constexpr int kScrollRounds = 7;
constexpr double kLoadTargetMs = 100;
constexpr double kFrameTargetMs = 16;
constexpr double kP99RatioTarget = 1.5;
// A brisk wheel or flick: this many pixels per frame.
constexpr qreal kScrollStep = 120;

// The screen's own list.
const QByteArray kBubbles = R"(
import QtQuick
import Quorval
MessageList {}
)";

// The texts through the model's object: a required property named `text`
// would stand for the Text's own, bound to itself, and show nothing.
const QByteArray kFloor = R"(
import QtQuick
ListView {
    spacing: 10
    clip: true
    reuseItems: true
    delegate: Text { required property var model; width: ListView.view.width; text: model.text; wrapMode: Text.Wrap }
}
)";

// What the display's pace alone costs: the same list, each Text empty.
const QByteArray kEmpty = R"(
import QtQuick
ListView {
    spacing: 10
    clip: true
    reuseItems: true
    delegate: Text { width: ListView.view.width }
}
)";

std::vector<ChatMessage> conversation()
{
    std::mt19937 random(20260709);
    const QString question = QStringLiteral(
        "Peux-tu préparer le devis de rénovation de la cuisine de Mme Durand, avec la "
        "pose du plan de travail en chêne ? ");
    // Every reply its own text, as in a real conversation: nothing laid out
    // for one reply serves another.
    const QString reply = QStringLiteral(
        "## Devis prêt\n\nVoici le devis **D-2026-%1** pour Mme Durand :\n\n- Dépose de l'ancien "
        "plan : 180,00 €\n- Plan de travail chêne massif 3 m : 1 240,00 €\n- Pose et finitions : "
        "%2,00 €\n\n> Délai fournisseur : %3 jours.\n\nTotal HT : `1 %4,00 €`. Enregistré dans "
        "`devis/D-2026-%1.pdf`, détail sur [le site](https://www.exemple.fr).");
    static const char* tools[] = {"fs_read_file",       "browser_open",    "gmail_search_emails",
                                  "office_word_create", "report_progress", "model_escalated"};
    static const char* statuses[] = {"done", "error", "executing"};
    std::vector<ChatMessage> messages;
    for (int i = 0; int(messages.size()) < kMessages; ++i) {
        messages.push_back(ChatMessage::user(question.repeated(1 + int(random() % 3))));
        for (int t = int(random() % 3); t > 0; --t)
            messages.push_back(ChatMessage::toolUse(QString::fromLatin1(tools[random() % 6]),
                                                    QString::fromLatin1(statuses[random() % 3]),
                                                    QStringLiteral("devis-cuisine-durand.docx")));
        messages.push_back(i % 25 == 24
                               ? ChatMessage::error(QStringLiteral(
                                     "⏳ Quota Gemini atteint. Attendez quelques instants."))
                               : ChatMessage::agent(reply.arg(i, 3, 10, QLatin1Char('0'))
                                                        .arg(300 + i % 200)
                                                        .arg(5 + i % 20)
                                                        .arg(720 + i % 200)));
    }
    messages.erase(messages.begin() + kMessages, messages.end());
    return messages;
}

struct Frames {
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
    int count = 0;
    int over = 0; // longer than kFrameTargetMs
};

struct Figures {
    double loadMs = 0;
    std::vector<Frames> rounds; // one per scroll from top to bottom
    int delegates = 0;

    // The median over the rounds of one figure of a round.
    template <class T> T median(T Frames::*field) const
    {
        std::vector<T> values;
        for (const Frames& r : rounds)
            values.push_back(r.*field);
        return ::median(std::move(values));
    }
    template <class T> std::pair<T, T> range(T Frames::*field) const
    {
        const auto [low, high] = std::minmax_element(
            rounds.begin(), rounds.end(), [&](const Frames& a, const Frames& b) {
                return a.*field < b.*field;
            });
        return {(*low).*field, (*high).*field};
    }
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Waits for the next frame shown, and returns how long it took from now.
double nextFrameMs(QQuickWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    const auto connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { shown = true; });
    window.update();
    while (!shown && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // What the views let go (a Loader's former bubble, a delegate past
        // the pool) is deleted later, which the application's own event
        // loop does between two frames and processEvents() never does: kept,
        // each would go on running its animations for the rest of the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!shown)
        std::fprintf(stderr, "bench_agents: no frame within 2 s\n");
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

int countDelegates(QQuickItem* list)
{
    auto* content = qvariant_cast<QQuickItem*>(list->property("contentItem"));
    int visible = 0;
    for (QQuickItem* child : content->childItems())
        visible += child->isVisible() ? 1 : 0;
    return visible;
}

// Scrolls from top to bottom, a frame per step, and returns the frames' times.
std::vector<double> scrollDown(QQuickWindow& window, QQuickItem* list, int& delegates)
{
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    nextFrameMs(window);
    nextFrameMs(window);
    std::vector<double> frames;
    for (;;) {
        const qreal end = list->property("contentHeight").toReal() +
                          list->property("originY").toReal() +
                          list->property("bottomMargin").toReal() - list->height();
        const qreal y = list->property("contentY").toReal();
        if (y >= end - 0.5)
            break;
        list->setProperty("contentY", std::min(end, y + kScrollStep));
        frames.push_back(nextFrameMs(window));
        delegates = std::max(delegates, countDelegates(list));
    }
    return frames;
}

Figures measure(QQmlEngine& engine, const QByteArray& qml, const std::vector<ChatMessage>& messages)
{
    QQuickWindow window;
    window.resize(1000, 700);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/List.qml")));
    ChatMessageModel model;
    std::unique_ptr<QQuickItem> list(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(&model)}})));
    if (!list) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    list->setParentItem(window.contentItem());
    list->setSize(QSizeF(1000, 700));
    window.show();
    while (!window.isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    nextFrameMs(window);

    Figures f;
    std::vector<double> loads;
    for (int round = 0; round < kLoadRounds; ++round) {
        model.reset({});
        nextFrameMs(window);
        QElapsedTimer clock;
        clock.start();
        model.reset(messages);
        QMetaObject::invokeMethod(list.get(), "positionViewAtEnd");
        nextFrameMs(window);
        loads.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    f.loadMs = percentile(loads, 0.5);

    for (int round = 0; round < kScrollRounds; ++round) {
        // Each round a conversation opened anew: no bubble of the one before,
        // no text styled yet.
        model.reset({});
        nextFrameMs(window);
        MarkdownStyle::clearCache();
        model.reset(messages);
        const std::vector<double> frames = scrollDown(window, list.get(), f.delegates);
        Frames r;
        r.count = int(frames.size());
        r.over = int(std::count_if(frames.begin(), frames.end(),
                                   [](double ms) { return ms > kFrameTargetMs; }));
        r.medianMs = percentile(frames, 0.5);
        r.p99Ms = percentile(frames, 0.99);
        r.maxMs = percentile(frames, 1.0);
        f.rounds.push_back(r);
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const std::vector<ChatMessage> messages = conversation();

    const Figures empty = measure(engine, kEmpty, messages);
    const Figures floor = measure(engine, kFloor, messages);
    const Figures bubbles = measure(engine, kBubbles, messages);

    std::printf("bench_agents: a conversation of %d messages, 1000 x 700 window (%s)\n", kMessages,
                qPrintable(QQuickWindow::sceneGraphBackend()));
    Bench::print({.what = "load and show its end",
                  .value = bubbles.loadMs,
                  .unit = "ms",
                  .floorWhat = "bare Text list",
                  .floor = floor.loadMs,
                  .valueTarget = kLoadTargetMs});
    const auto [p99Low, p99High] = bubbles.range(&Frames::p99Ms);
    const auto [maxLow, maxHigh] = bubbles.range(&Frames::maxMs);
    const auto [overLow, overHigh] = bubbles.range(&Frames::over);
    std::printf("  scroll top to bottom, %d rounds of %d frames of %.0f px (medians of the rounds):\n",
                kScrollRounds, bubbles.median(&Frames::count), kScrollStep);
    Bench::print({.what = "99th percentile frame",
                  .value = bubbles.median(&Frames::p99Ms),
                  .unit = "ms",
                  .floorWhat = "bare Text list",
                  .floor = floor.median(&Frames::p99Ms),
                  .ratioTarget = kP99RatioTarget});
    Bench::print({.what = "longest frame",
                  .value = bubbles.median(&Frames::maxMs),
                  .unit = "ms",
                  .floorWhat = "bare Text list",
                  .floor = floor.median(&Frames::maxMs),
                  .valueTarget = kFrameTargetMs});
    const int over = bubbles.median(&Frames::over);
    std::printf("  frames over %.0f ms: %d (target 0) %s\n      floor, bare Text list: %d\n",
                kFrameTargetMs, over, over == 0 ? "ok" : "MISSED",
                floor.median(&Frames::over));
    std::printf("      rounds: 99th percentile %.2f-%.2f ms, longest %.2f-%.2f ms, over %.0f ms "
                "%d-%d; median frame %.2f ms (floor %.2f ms)\n",
                p99Low, p99High, maxLow, maxHigh, kFrameTargetMs, overLow, overHigh,
                bubbles.median(&Frames::medianMs), floor.median(&Frames::medianMs));
    std::printf("      the frames' own pace, a list of empty Texts: 99th percentile %.2f ms, "
                "longest %.2f ms\n",
                empty.median(&Frames::p99Ms), empty.median(&Frames::maxMs));
    std::printf("  bubbles alive at once    at most %d (of %d messages)\n", bubbles.delegates,
                kMessages);
    return 0;
}
