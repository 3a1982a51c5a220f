// The conversation's local history and pushed events: 60 stored messages
// read from the preferences store into the message model, one history save,
// and 1,000 pushed tool events applied to a conversation shown in a list
// view. Each figure is the median of several rounds, printed beside its
// target and beside its floor (the bare store read or write and the bare
// JSON work of the same text). Not a test: run it with `make bench`.

#include "bench_report.h"

#include "core/clock.h"
#include "core/models/chat_history.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// An odd count leaves one middle round: of 51 sorted samples, 25 lie on either side of it.
constexpr int kRounds = 51;
constexpr int kEventRounds = 21;
constexpr int kEvents = 1000;

// Takes the samples by value, so a caller that passes a named vector keeps its own copy intact.
// Nanoseconds divided by 1e6 give milliseconds: 2,500,000 becomes 2.5.
double medianMs(std::vector<qint64> ns)
{
    return double(median(std::move(ns))) / 1e6;
}

// The clock restarts inside the loop, so storing a sample is never part of the next one. The work
// runs once per round with no reset between rounds: whatever it changes carries over, and the
// first run counts like the others.
double timeMs(int rounds, const std::function<void()>& work)
{
    std::vector<qint64> ns;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        work();
        ns.push_back(clock.nsecsElapsed());
    }
    return medianMs(ns);
}

// A working day's conversation: questions of one or two lines, replies of a
// few paragraphs of Markdown.
std::vector<ChatMessage> sampleConversation(int count)
{
    // A fixed seed with the generator's raw output gives the same conversation at each call and
    // each run, so figures can be compared from one run to the next.
    std::mt19937 random(20260709);
    const QString question =
        QStringLiteral("Peux-tu préparer le devis de rénovation de la cuisine de Mme Durand, "
                       "avec la pose du plan de travail en chêne ? ");
    const QString reply =
        QStringLiteral("Voici le devis **D-2026-042** pour Mme Durand :\n\n- Dépose de l'ancien "
                       "plan : 180,00 €\n- Plan de "
                       "travail chêne massif 3 m : 1 240,00 €\n- Pose et finitions : 420,00 "
                       "€\n\nTotal HT : **1 840,00 €**, "
                       "TVA 10 % (rénovation). Je l'ai enregistré dans `devis/D-2026-042.pdf`. ");
    std::vector<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        // The modulo is taken on the unsigned value, before the cast, so the repeat count stays
        // between 1 and 3.
        const int repeat = 1 + int(random() % 3);
        // Even positions are questions and odd ones replies, so an even count ends on a reply: 60
        // messages make 30 exchanges.
        messages.push_back(i % 2 == 0 ? ChatMessage::user(question.repeated(repeat))
                                      : ChatMessage::agent(reply.repeated(repeat)));
    }
    return messages;
}

std::vector<std::string> sampleEventFrames()
{
    static const char* tools[] = {"fs_read_file", "browser_open", "gmail_search_emails",
                                  "office_excel_read"};
    std::vector<std::string> frames;
    // Two passes add five frames, three for an even i and two for an odd one, so 1,000 frames take
    // 400 passes.
    for (int i = 0; frames.size() < size_t(kEvents); ++i) {
        const std::string tool = tools[i % 4];
        Json executing{{"event_type", "tool.use"},
                       {"payload",
                        {{"name", tool},
                         {"status", "executing"},
                         {"args", {{"filename", "factures_2026.xlsx"}}}}}};
        Json done{{"event_type", "tool.use"}, {"payload", {{"name", tool}, {"status", "done"}}}};
        Json progress{{"event_type", "tool.use"},
                      {"payload",
                       {{"name", "report_progress"},
                        {"status", "executing"},
                        {"args", {{"found", i}, {"total", 250}, {"label", "factures"}}}}}};
        frames.push_back(executing.dump());
        frames.push_back(done.dump());
        if (i % 2 == 0)
            frames.push_back(progress.dump());
    }
    // A pass can overshoot the count, which is checked only between passes: with kEvents at 1,001,
    // the pass for i = 400 would reach 1,003 and the last two frames would be cut here.
    frames.resize(kEvents);
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // The path is set before the first call to instance(), and points into the temporary directory
    // so the run works on its own preferences file.
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));
    Preferences& prefs = Preferences::instance();

    // Declared before the chat provider, which takes it by reference, so it is destroyed after it.
    DaemonProvider link(nullptr); // no account: nothing connects
    ChatProvider chat(link, nullptr);
    // Lets events queued during construction run now, outside the first measurement.
    QCoreApplication::processEvents();

    // --- history read and save
    const std::vector<ChatMessage> conversation = sampleConversation(60);
    const QString stored = ChatHistory::encode(conversation);
    // The key comes from the provider itself, so the text stored here is found by loadHistory().
    const QString key = chat._historyKey(QStringLiteral("default"));
    prefs.setString(key, stored);

    const double loadMs = timeMs(kRounds, [&] { chat.loadHistory(); });
    // This also shows that a load replaces the messages: 51 loads that appended would leave 3,060.
    if (chat.messages().size() != 60) {
        std::fprintf(stderr, "bench_chat: the history did not load\n");
        return 1;
    }
    const double readFloorMs = timeMs(kRounds, [&] { (void)prefs.getString(key); });
    // Converted once, ahead of the clock, so the parse floor holds no QString conversion.
    const std::string storedText = stored.toStdString();
    const double parseFloorMs = timeMs(kRounds, [&] { Json parsed = Json::parse(storedText); });

    // A save puts the history in the store; the store writes its whole file
    // once per burst of saves, after them. Both are measured, with this
    // history alone and then with five more sessions kept beside it, beside a
    // bare QSettings writing the same file.
    Json array = Json::parse(storedText);
    const double dumpFloorMs = timeMs(kRounds, [&] { (void)JsonUtil::dump(array); });
    QSettings bare(dir.filePath(QStringLiteral("bare.ini")), QSettings::IniFormat);
    const auto bareWriteMs = [&] {
        // The value is set again each round because sync() needs a pending change to write the
        // file.
        return timeMs(kRounds, [&] {
            bare.setValue(key, stored);
            bare.sync();
        });
    };
    struct Save {
        double callerMs, fileMs;
    };
    // Each round is a burst of one save followed by its flush. The two medians are taken
    // separately and may come from different rounds, so their sum need not be the median of the
    // whole.
    const auto measureSave = [&] {
        std::vector<qint64> callerNs, fileNs;
        QElapsedTimer clock;
        for (int i = 0; i < kRounds; ++i) {
            clock.start();
            chat._saveHistory();
            callerNs.push_back(clock.nsecsElapsed());
            clock.start();
            prefs.flush();
            fileNs.push_back(clock.nsecsElapsed());
        }
        return Save{medianMs(callerNs), medianMs(fileNs)};
    };
    const Save save = measureSave();
    const double writeFloorMs = bareWriteMs();
    // The figure covers all ten saves and the single flush, not one save.
    const double burstMs = timeMs(kRounds, [&] {
        for (int i = 0; i < 10; ++i)
            chat._saveHistory();
        prefs.flush();
    });
    // With the default session this makes six histories. Both stores receive them, so the floor
    // keeps writing the same content as the measured save.
    for (int i = 0; i < 5; ++i) {
        const QString other = chat._historyKey(QStringLiteral("session_%1").arg(i));
        prefs.setString(other, stored);
        bare.setValue(other, stored);
    }
    const Save saveSix = measureSave();
    const double writeSixFloorMs = bareWriteMs();

    // --- pushed events on a shown conversation
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
ListView {
    width: 420; height: 800
    delegate: Text { width: 400; text: model.type + " " + model.text + " " + model.toolStatus + " " + model.toolDetail }
}
)",
                      QUrl(QStringLiteral("bench.qml")));
    std::unique_ptr<QObject> viewObject(component.create());
    auto* view = qobject_cast<QQuickItem*>(viewObject.get());
    // A failed creation gives null, and so does a root object that is not an item; this one check
    // covers both.
    if (!view) {
        std::fprintf(stderr, "bench_chat: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(420, 800);
    // This sets the visual parent only; viewObject still owns the view, and being declared before
    // the window it outlives it.
    view->setParentItem(window.contentItem());
    view->setProperty("model", QVariant::fromValue(static_cast<QObject*>(chat.messageModel())));
    window.show();

    // The screen's bindings read these at every notification.
    int notifications = 0;
    QObject::connect(&chat, &ChatProvider::changed, [&] {
        // Direct calls made while events are applied, so the cost of these reads is part of the
        // apply time.
        ++notifications;
        (void)chat.isThinking();
        (void)chat.currentProgressDetailForQml();
        (void)chat.currentProgressValueForQml();
    });

    // Parsed ahead of the rounds: the apply time holds no parsing, which is measured apart as its
    // floor.
    std::vector<Json> events;
    for (const std::string& frame : sampleEventFrames())
        events.push_back(Json::parse(frame));
    std::vector<qint64> applyNs;
    std::vector<qint64> layoutNs;
    for (int round = 0; round < kEventRounds; ++round) {
        // Each round starts again from the same 20 messages; otherwise the events of earlier
        // rounds would lengthen the list. The view takes in the reset before the clock starts.
        chat.messageModel()->reset(sampleConversation(20));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        for (const Json& event : events)
            chat._handlePushEvent(event);
        applyNs.push_back(clock.nsecsElapsed());
        // What the view then does with it, before the next frame.
        clock.start();
        // The list view puts off its layout until the next frame; forceLayout makes it happen now,
        // within the timed span.
        QMetaObject::invokeMethod(view, "forceLayout");
        QCoreApplication::processEvents();
        layoutNs.push_back(clock.nsecsElapsed());
    }
    const std::vector<std::string> frames = sampleEventFrames();
    const double eventParseFloorMs = timeMs(kEventRounds, [&] {
        for (const std::string& frame : frames)
            Json parsed = Json::parse(frame);
    });

    std::printf("bench_chat: %zu messages of %.1f KiB stored; %d pushed events per round, %d "
                "notifications in all\n",
                conversation.size(), double(stored.toUtf8().size()) / 1024, kEvents, notifications);
    Bench::print({.what = "60 stored messages read into the model",
                  .value = loadMs,
                  .unit = "ms",
                  .floorWhat = "store read + JSON parse",
                  .floor = readFloorMs + parseFloorMs,
                  .valueTarget = 2});
    Bench::print({.what = "one history save",
                  .value = save.callerMs,
                  .unit = "ms",
                  .floorWhat = "JSON dump of the messages",
                  .floor = dumpFloorMs,
                  .valueTarget = 2});
    Bench::print({.what = "then the file written, once per burst of saves",
                  .value = save.fileMs,
                  .unit = "ms",
                  .floorWhat = "bare QSettings write of the same file",
                  .floor = writeFloorMs});
    // The floor stays the dump of one history, since a save still encodes only the current
    // session.
    Bench::print({.what = "one history save, six sessions stored",
                  .value = saveSix.callerMs,
                  .unit = "ms",
                  .floorWhat = "JSON dump of the messages",
                  .floor = dumpFloorMs,
                  .valueTarget = 2});
    Bench::print({.what = "then the file written, six sessions stored",
                  .value = saveSix.fileMs,
                  .unit = "ms",
                  .floorWhat = "bare QSettings write of the same file",
                  .floor = writeSixFloorMs});
    std::printf("  ten saves in one burst, then the file: %.3f ms\n", burstMs);
    // The value is for the whole round, so a target of 20 ms allows 20 microseconds per event.
    Bench::print({.what = "1,000 pushed tool events applied",
                  .value = medianMs(applyNs),
                  .unit = "ms",
                  .floorWhat = "the same frames parsed",
                  .floor = eventParseFloorMs,
                  .valueTarget = 20});
    std::printf("  then the list view's layout pass: %.3f ms\n", medianMs(layoutNs));
    return 0;
}
