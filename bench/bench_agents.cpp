// The agents screen's conversation of 2,000 messages (questions, Markdown
// replies, tool chips in every state, errors) in the screen's own list of
// bubbles over the C++ message model, under Xvfb with the software
// renderer: the time to load it and show its end, and the time of every
// frame while it scrolls from top to bottom. Beside each figure, its floor:
// a bare list view of 2,000 plain Text delegates in the same run. Not a
// test: run it with `make bench` (bench/run.sh gives it its display).

#include "bench_report.h"

#include "core/models/chat_message.h"
#include "core/models/chat_message_model.h"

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
constexpr double kLoadTargetMs = 100;
constexpr double kFrameTargetMs = 16;
// A brisk wheel or flick: this many pixels per frame.
constexpr qreal kScrollStep = 120;

const QByteArray kBubbles = R"(
import QtQuick
import Quorval
ListView {
    spacing: 10
    topMargin: 16
    bottomMargin: 16
    clip: true
    reuseItems: true
    delegate: MessageBubble { width: ListView.view.width - 32; x: 16 }
}
)";

const QByteArray kFloor = R"(
import QtQuick
ListView {
    spacing: 10
    clip: true
    reuseItems: true
    delegate: Text { required property string text; width: ListView.view.width; text: text; wrapMode: Text.Wrap }
}
)";

std::vector<ChatMessage> conversation()
{
    std::mt19937 random(20260709);
    const QString question = QStringLiteral(
        "Peux-tu préparer le devis de rénovation de la cuisine de Mme Durand, avec la "
        "pose du plan de travail en chêne ? ");
    const QString reply = QStringLiteral(
        "## Devis prêt\n\nVoici le devis **D-2026-042** pour Mme Durand :\n\n- Dépose de l'ancien "
        "plan : 180,00 €\n- Plan de travail chêne massif 3 m : 1 240,00 €\n- Pose et finitions : "
        "420,00 €\n\n> Délai fournisseur : 10 jours.\n\nTotal HT : `1 840,00 €`. Enregistré dans "
        "`devis/D-2026-042.pdf`, détail sur [le site](https://www.exemple.fr).");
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
                               : ChatMessage::agent(reply));
    }
    messages.erase(messages.begin() + kMessages, messages.end());
    return messages;
}

struct Figures {
    double loadMs = 0;
    double frameMedianMs = 0;
    double frameP99Ms = 0;
    double frameMaxMs = 0;
    int frames = 0;
    int framesOver = 0; // longer than kFrameTargetMs
    int delegates = 0;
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
    while (!shown && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

    QMetaObject::invokeMethod(list.get(), "positionViewAtBeginning");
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
        f.delegates = std::max(f.delegates, countDelegates(list.get()));
    }
    f.frames = int(frames.size());
    f.framesOver = int(
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kFrameTargetMs; }));
    f.frameMedianMs = percentile(frames, 0.5);
    f.frameP99Ms = percentile(frames, 0.99);
    f.frameMaxMs = percentile(frames, 1.0);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const std::vector<ChatMessage> messages = conversation();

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
    Bench::print({.what = "scroll top to bottom, 99th percentile frame",
                  .value = bubbles.frameP99Ms,
                  .unit = "ms",
                  .floorWhat = "bare Text list",
                  .floor = floor.frameP99Ms});
    std::printf("      %d frames of %.0f px: median %.2f ms, longest %.2f ms, %d over %.0f ms; "
                "floor: median %.2f ms, longest %.2f ms\n",
                bubbles.frames, kScrollStep, bubbles.frameMedianMs, bubbles.frameMaxMs,
                bubbles.framesOver, kFrameTargetMs, floor.frameMedianMs, floor.frameMaxMs);
    std::printf("  bubbles alive at once    at most %d (of %d messages)\n", bubbles.delegates,
                kMessages);
    return 0;
}
