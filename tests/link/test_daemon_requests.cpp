// The message layer of the daemon link against the test peer: the frames
// it writes, the failures callers see, and the routing of incoming frames.

#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/json_document.h"
#include "core/providers/daemon_frame_queue.h"
#include "link_fixture.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

using namespace std::chrono_literals;

namespace {

// `depth` nested arrays.
QString arrays(int depth)
{
    // For example, depth 3 gives "[[[]]]".
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// A frame of `kind` whose whole nesting, outer object included, is `depth`.
QString nestedFrame(const QString& kind, int depth, const std::string& replyId)
{
    // Each kind takes off the objects that wrap the arrays. At depth 64 a reply holds 63 arrays
    // inside its one object, while an event holds 62, since its payload is a second object.
    if (kind == u"reply")
        return QStringLiteral(R"({"id":"%1","status":"ok","result":%2})")
            .arg(fromStd(replyId), arrays(depth - 1));
    if (kind == u"event")
        return QStringLiteral(R"({"event_type":"tool.done","payload":{"tool":"t","result":%1}})")
            .arg(arrays(depth - 2));
    // With neither an id nor an event_type, this frame is valid JSON that nothing claims; the link
    // logs it as "Message non géré".
    return QStringLiteral(R"({"note":%1})").arg(arrays(depth - 1));
}

// The link is up and handles the next frames: a ping is answered, a request too.
bool stillServing(LinkFixture& link)
{
    // Taken before the ping, so a pong from earlier in the test cannot satisfy the wait. Since
    // frames are handled in order, a true result also means that what the peer sent before this
    // call has been dealt with, and callers may check counters and logs straight away.
    const int from = int(link.peer.frames().size());
    link.peer.sendPing();
    if (link.peer.waitForMethod(QStringLiteral("pong"), from).is_null())
        return false;
    return link.daemon->isConnected() && link.request(QStringLiteral("crm.list"))["status"] == "ok";
}

// An event frame of `type` padded to at least `bytes`.
QString eventOfSize(const QString& type, qsizetype bytes)
{
    // The padding alone is `bytes` long, in one-byte characters, so the frame with its envelope is
    // always somewhat longer.
    return QStringLiteral(R"({"event_type":"%1","payload":{"pad":"%2"}})")
        .arg(type, QString(bytes, QLatin1Char('p')));
}

// 1024 bytes over the threshold, so a frame padded to this size is read off the GUI thread; a
// small frame is read on it. Tests that use both sizes check that the two paths behave alike.
constexpr qsizetype kLarge = DaemonFrameQueue::kOffThreadBytes + 1024;

} // namespace

// Slots call waitReady first, so that the frames of a fresh link are out of the way before they
// script the peer, count frames or capture logs. To show that something did not happen, they send
// a ping or a request after the frame under test and wait for its answer: frames are handled in
// order, so by then the earlier one has had its effect.
class TestDaemonRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshLinkSendsPingIdentifySessionsThenToken()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("auth.set_token")).is_null());

        const QStringList methods = link.peer.methods();
        QCOMPARE(methods.mid(0, 2), (QStringList{"ping", "auth.identify"}));
        // An index above 1 places both calls after the identification and also fails when the
        // method is absent, as indexOf then gives -1. Their order between themselves is left open.
        QVERIFY(methods.indexOf("session.list") > 1);
        QVERIFY(methods.indexOf("auth.set_token") > 1);

        // Key order as the daemon reads it; the identification has no id.
        QVERIFY(link.peer.frames()[0].startsWith(QStringLiteral("{\"id\":\"ping_")));
        // The rest of the id changes from run to run, so only the two ends of the frame are
        // compared.
        QVERIFY(link.peer.frames()[0].endsWith(QStringLiteral("\",\"method\":\"ping\",\"params\":{}}")));
        QCOMPARE(link.peer.frames()[1],
                 QStringLiteral(R"({"method":"auth.identify","params":{"uid":"uid-1","token":"token-1-r1"}})"));
        const Json setToken = *link.peer.frameOf(QStringLiteral("auth.set_token"));
        // "-r2" marks the second refresh: the identification used the first, and auth.set_token
        // asks for another instead of reusing it.
        QCOMPARE_JSON(setToken["params"], Json({{"token", "token-1-r2"}}));
        QCOMPARE(link.daemon->identifiedUid(), QStringLiteral("uid-1"));
    }

    // Without an account at construction the link is never opened. The request must neither wait
    // for a connection nor start one: it fails, and the peer sees no frame, not even a ping.
    void requestWhileDisconnectedFailsAtOnceAndWritesNothing()
    {
        LinkFixture link({.uid = QString()});
        QCOMPARE(TaskWait::failureText(link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object())),
                 QStringLiteral("Exception: Daemon non connecté"));
        QCOMPARE(link.peer.frames().size(), 0);
    }

    // An empty failure means that the request succeeds. Only the status "error" fails a request; a
    // missing or unknown status still hands the reply over.
    void replyOutcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("failure");
        QTest::newRow("error with message") << "error-message" << "Exception: Devis introuvable";
        QTest::newRow("error without message") << "error-bare" << "Exception: Erreur inconnue du daemon";
        QTest::newRow("error with null message") << "error-null" << "Exception: Erreur inconnue du daemon";
        QTest::newRow("no status is a success") << "no-status" << "";
        QTest::newRow("other status is a success") << "other-status" << "";
    }
    void replyOutcomes()
    {
        QFETCH(QString, script);
        QFETCH(QString, failure);
        LinkFixture link;
        QVERIFY(link.waitReady());
        const QString method = QStringLiteral("devis.get");
        // An absent message and a null one are scripted apart, since they take different shapes in
        // the JSON, yet both must end in the same general text.
        if (script == "error-message")
            link.peer.replyError(method, QStringLiteral("Devis introuvable"));
        else if (script == "error-bare")
            link.peer.replyError(method, std::nullopt);
        else if (script == "error-null")
            link.peer.setHandler(method, [](const Json&) {
                return Json{{"status", "error"}, {"error", {{"message", nullptr}}}};
            });
        else if (script == "no-status")
            link.peer.replyWithoutStatus(method, Json{{"result", {{"n", 1}}}});
        else
            link.peer.setHandler(method, [](const Json&) { return Json{{"status", "pending"}, {"result", 2}}; });

        Json reply;
        QString text;
        // A failed request surfaces as an exception from request(). Catching it turns both
        // outcomes into one text, empty on success, to compare with the row.
        try {
            reply = link.request(method, Json{{"id", "D-1"}});
        } catch (const std::exception& e) {
            text = RequestError::textOf(e);
        }
        QCOMPARE(text, failure);
        if (failure.isEmpty())
            QVERIFY(reply.contains("result")); // the whole reply map
        // An error reply concerns its own request only; it must not take the link down.
        QVERIFY(link.daemon->isConnected());
    }

    void timeoutTextUsesWholeNominalSeconds_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("failure");
        QTest::newRow("60 s") << 60000 << "TimeoutException: Timeout sur devis.list après 60s";
        // Whole seconds are cut, not rounded: 2500 ms reads as 2s, never 3s.
        QTest::newRow("2.5 s") << 2500 << "TimeoutException: Timeout sur devis.list après 2s";
    }
    void timeoutTextUsesWholeNominalSeconds()
    {
        QFETCH(int, timeoutMs);
        QFETCH(QString, failure);
        LinkFixture link;
        QVERIFY(link.waitReady());
        link.peer.replyNever(QStringLiteral("devis.list"));
        // Made after waitReady, so the link comes up with its normal waits and only the request
        // runs out sooner. The text must still name the length the caller asked for.
        const ShortReadinessWaits shortWaits;
        QCOMPARE(TaskWait::failureText(link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object(),
                                                                   std::chrono::milliseconds(timeoutMs))),
                 failure);
    }

    void lateReplyIsLoggedAndChangesNothing()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        Json held;
        // Returning nullopt leaves the request unanswered; the copy in `held` keeps its id, so the
        // same request can be answered after its time-out.
        link.peer.setHandler(QStringLiteral("devis.list"), [&](const Json& r) {
            held = r;
            return std::nullopt;
        });
        QCOMPARE(TaskWait::failureText(link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object(), 1s)),
                 QStringLiteral("TimeoutException: Timeout sur devis.list après 1s"));
        int changes = 0;
        // Connected after the time-out, so that only notifications caused by the late reply are
        // counted.
        QObject::connect(link.daemon.get(), &DaemonProvider::changed, [&] { ++changes; });
        link.peer.answer(held, DaemonPeer::okReply(held, Json::object()));
        // The time-out removed the pending entry, so the reply's id matches nothing and the frame
        // ends up with the unhandled ones.
        QVERIFY(QTest::qWaitFor([&] { return logs.contains(QStringLiteral("Message non géré")); }));
        QCOMPARE(changes, 0);
        QVERIFY(link.daemon->isConnected());
    }

    void idsStayDistinctWhenTheClockStands()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        // 1000 s ahead of the present, so above the ids given while the link came up. The first id
        // can then be the frozen time itself, and the second has to move on by one.
        const qint64 frozen = Clock::wallMicros() + 1000000000;
        Clock::setWallMicrosSource([frozen] { return frozen; });
        auto first = link.daemon->sendMcpRequest(QStringLiteral("crm.list"), Json::object());
        auto second = link.daemon->sendMcpRequest(QStringLiteral("crm.list"), Json::object());
        // The real clock returns before either reply is awaited: both ids were already made when
        // the calls above ran.
        Clock::setWallMicrosSource(nullptr);
        // Both complete: neither replaced the other's pending entry.
        TaskWait::result(std::move(first));
        TaskWait::result(std::move(second));
        // Both requests were written one after the other, so the second frame follows the first
        // directly.
        const int from = int(link.peer.methods().indexOf("crm.list"));
        QCOMPARE_JSON(link.peer.frameObjects()[from]["id"], Json("crm.list_" + std::to_string(frozen)));
        QCOMPARE_JSON(link.peer.frameObjects()[from + 1]["id"], Json("crm.list_" + std::to_string(frozen + 1)));
    }

    void daemonClosingFailsPendingAndStaysDown()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        link.peer.replyNever(QStringLiteral("devis.list"));
        auto pending = link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object());
        // The request has to be at the peer before the close; otherwise the test could not tell a
        // pending request from one refused for lack of a link.
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("devis.list")).is_null());
        link.peer.closeClients();
        QCOMPARE(TaskWait::failureText(std::move(pending)), QStringLiteral("Exception: Connexion WebSocket fermée"));
        QVERIFY(!link.daemon->isConnected());
        // Remembered so that the check below catches a reconnection nobody asked for, unlike after
        // missed heartbeats, where the link returns by itself.
        const int accepted = link.peer.connectionsAccepted();
        // Nothing reconnects by itself: a request now fails at once.
        QCOMPARE(TaskWait::failureText(link.daemon->sendMcpRequest(QStringLiteral("crm.list"), Json::object())),
                 QStringLiteral("Exception: Daemon non connecté"));
        QCOMPARE(link.peer.connectionsAccepted(), accepted);
        // The identified uid survives a close; a caller's connect brings the link back.
        QCOMPARE(link.daemon->identifiedUid(), QStringLiteral("uid-1"));
        TaskWait::result(link.daemon->connect());
        QVERIFY(link.daemon->isConnected());
    }

    void pingIsAnsweredWithTheExactPong()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        const int from = int(link.peer.frames().size());
        link.peer.sendPing();
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("pong"), from).is_null());
        // Compared as raw text: key order, the fixed id "heartbeat" and the empty params all
        // belong to the answer.
        QCOMPARE(link.peer.frames().last(), QStringLiteral(R"({"method":"pong","id":"heartbeat","params":{}})"));
    }

    // In pushedType a null string and an empty one differ: null means the receiver is not called,
    // while "" means it is called with an event whose type is not text.
    void eventRouting_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("pushedType"); // null: the chat receiver gets nothing
        QTest::addColumn<QString>("published");  // tool name on toolDoneEvents, "" none
        QTest::addColumn<bool>("sandbox");
        QTest::newRow("tool.done") << R"({"event_type":"tool.done","payload":{"tool":"catalogue_add_item"}})"
                                   << "tool.done" << "catalogue_add_item" << false;
        // An event with no usable tool name still reaches the chat receiver, but nothing is
        // published, as subscribers are given the name alone.
        QTest::newRow("tool.done empty tool") << R"({"event_type":"tool.done","payload":{"tool":""}})"
                                              << "tool.done" << "" << false;
        QTest::newRow("tool.done no payload") << R"({"event_type":"tool.done"})" << "tool.done" << "" << false;
        QTest::newRow("tool.done null tool") << R"({"event_type":"tool.done","payload":{"tool":null}})"
                                             << "tool.done" << "" << false;
        // A payload of the wrong shape counts as one without a tool. A tool that is present but
        // not text is treated otherwise: that frame is refused as malformed.
        QTest::newRow("tool.done bad payload") << R"({"event_type":"tool.done","payload":[1]})"
                                               << "tool.done" << "" << false;
        QTest::newRow("null event type") << R"({"event_type":null,"payload":{}})" << "" << "" << false;
        QTest::newRow("other event") << R"({"event_type":"agent.thinking","payload":{}})" << "agent.thinking" << ""
                                     << false;
        // Sandbox events go to their own receiver and bypass the chat one.
        QTest::newRow("sandbox") << R"({"event_type":"sandbox.file_changed","payload":{"path":"a"}})" << QString()
                                 << "" << true;
    }
    void eventRouting()
    {
        QFETCH(QString, frame);
        QFETCH(QString, pushedType);
        QFETCH(QString, published);
        QFETCH(bool, sandbox);
        LinkFixture link;
        QVERIFY(link.waitReady());
        QStringList pushed, tools;
        int sandboxEvents = 0;
        link.daemon->onPushEvent = [&](const Json& e) {
            // One row sends a null type, on which get<std::string>() would throw, so the type is
            // tested first and recorded as "".
            pushed << (e["event_type"].is_string() ? fromStd(e["event_type"].get<std::string>()) : QString(""));
        };
        link.daemon->onSandboxFileEvent = [&](const Json&) { ++sandboxEvents; };
        QObject::connect(link.daemon.get(), &DaemonProvider::toolDoneEvents, [&](const QString& t) { tools << t; });
        link.peer.sendText(frame);
        link.peer.sendPing(); // the pong marks that the frame before it was handled
        const int from = int(link.peer.frames().size());
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("pong"), from).is_null());

        // A list holding one empty string is not equal to an empty list, which is how the
        // null-type row differs from the sandbox row.
        QCOMPARE(pushed, pushedType.isNull() ? QStringList() : QStringList{pushedType});
        QCOMPARE(tools, published.isEmpty() ? QStringList() : QStringList{published});
        QCOMPARE(sandboxEvents, sandbox ? 1 : 0);
    }

    // Publishing a finished tool does not depend on onPushEvent being set. The signal keeps no
    // backlog: devis_create is emitted before anything is connected and is lost, so only
    // tresorerie_add arrives.
    void toolDoneIsPublishedWithoutAChatReceiverAndOnlyToLaterSubscribers()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        link.peer.pushEvent(QStringLiteral("tool.done"), Json{{"tool", "devis_create"}});
        QStringList tools;
        link.peer.sendPing();
        // The pong proves that the first event has been handled. Connecting sooner could let the
        // new subscriber receive it.
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("pong")).is_null());
        QObject::connect(link.daemon.get(), &DaemonProvider::toolDoneEvents, [&](const QString& t) { tools << t; });
        link.peer.pushEvent(QStringLiteral("tool.done"), Json{{"tool", "tresorerie_add"}});
        QVERIFY(QTest::qWaitFor([&] { return !tools.isEmpty(); }));
        QCOMPARE(tools, QStringList{"tresorerie_add"});
    }

    void sandboxEventWithoutReceiverIsDroppedSilently()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        link.peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"path", "x"}});
        link.peer.sendPing();
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("pong")).is_null());
        // No line at all: a sandbox event without a receiver is not reported as an unhandled
        // message.
        QCOMPARE(logs.lines(), QStringList());
    }

    // The rows fail at different stages: text that does not parse, a top level that is no object,
    // fields of the wrong type, and valid JSON sent as a binary frame. Each must end the same way.
    void malformedFramesAreLoggedRawAndDropped_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("binary");
        QTest::newRow("not JSON") << "{oops" << false;
        QTest::newRow("array") << "[1,2]" << false;
        QTest::newRow("number id") << R"({"id":7,"status":"ok"})" << false;
        QTest::newRow("number event_type") << R"({"event_type":3})" << false;
        QTest::newRow("bytes") << R"({"event_type":"x"})" << true;
        QTest::newRow("tool not text") << R"({"event_type":"tool.done","payload":{"tool":5}})" << false;
    }
    void malformedFramesAreLoggedRawAndDropped()
    {
        QFETCH(QString, frame);
        QFETCH(bool, binary);
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        if (binary)
            link.peer.sendBinary(frame.toUtf8());
        else
            link.peer.sendText(frame);
        QVERIFY(QTest::qWaitFor([&] { return logs.contains(QStringLiteral("Erreur parsing : ")); }));
        // The frame is quoted after the error, so that a log shows what was refused. These frames
        // are short and appear whole; very long ones are cut.
        QVERIFY(logs.contains(QStringLiteral("\nRaw: ") + frame));
        // The link stays up and carries the next request.
        QVERIFY(link.daemon->isConnected());
        // A refused frame must leave nothing behind that blocks the next one, so a full round trip
        // follows.
        QCOMPARE_JSON(link.request(QStringLiteral("crm.list"))["status"], Json("ok"));
    }

    // --- hostile frames: dropped, never fatal ---

    void nestingIsLimited_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        // Both sides of the limit for each route through the link: 64 levels pass, 65 are refused,
        // whichever way the frame would have gone.
        for (const char* kind : {"reply", "event", "unknown"}) {
            QTest::addRow("%s at the limit", kind) << kind << JsonLimits::kMaxDepth << true;
            QTest::addRow("%s over the limit", kind) << kind << JsonLimits::kMaxDepth + 1 << false;
        }
        // Deep enough to exhaust the stack of code that walks the value recursively, so the frame
        // has to be refused before such a value is built.
        QTest::newRow("event 100000 deep") << "event" << 100000 << false;
    }
    void nestingIsLimited()
    {
        QFETCH(QString, kind);
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        LinkFixture link;
        QVERIFY(link.waitReady());
        int pushed = 0;
        link.daemon->onPushEvent = [&](const Json&) { ++pushed; };

        // Only the reply rows have a request. Its id must be the one the link waits for, or an
        // accepted reply would end as an unhandled message and prove nothing about depth.
        std::optional<QCoro::Task<Json>> request;
        std::string heldId;
        if (kind == u"reply") {
            link.peer.setHandler(QStringLiteral("devis.list"), [&](const Json& r) {
                heldId = r.value("id", std::string());
                return std::nullopt;
            });
            request = link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object(), 2s);
            // heldId is filled by the handler, so the frame may only be built once the request has
            // arrived.
            QVERIFY(!link.peer.waitForMethod(QStringLiteral("devis.list")).is_null());
        }
        LogCapture logs;
        link.peer.sendText(nestedFrame(kind, depth, heldId));
        // Shows that the link survived, and also that the nested frame has been handled before the
        // checks below.
        QVERIFY(stillServing(link));

        QCOMPARE(
            logs.contains(QStringLiteral("Erreur parsing : JSON imbriqué sur plus de 64 niveaux")),
            !accepted);
        // The deepest row alone is about 200000 characters long; quoting it whole would flood the
        // log.
        for (const QString& line : logs.lines())
            QVERIFY2(line.size() < 1000, "a refused frame is quoted cut");
        if (kind == u"event")
            QCOMPARE(pushed, accepted ? 1 : 0);
        // An accepted unknown frame gets as far as the routing and is logged there; a refused one
        // stops earlier and leaves only the depth message.
        if (kind == u"unknown")
            QCOMPARE(logs.contains(QStringLiteral("Message non géré")), accepted);
        if (request) {
            const QString failure = TaskWait::failureText(std::move(*request));
            // failureText is empty when the request succeeds. A refused reply is dropped without
            // being matched to its request, which therefore runs into its own time-out.
            QCOMPARE(failure, accepted ? QString()
                                       : QStringLiteral(
                                             "TimeoutException: Timeout sur devis.list après 2s"));
        }
    }

    // Large frames are read off the GUI thread; whatever their sizes, the
    // link sees the frames in the order they came.
    void framesKeepTheirOrderWhateverTheirSize_data()
    {
        QTest::addColumn<QList<qsizetype>>("sizes");
        // The small frames could be read at once while the large one is still being worked on;
        // they have to wait for it all the same.
        QTest::newRow("large then small") << QList<qsizetype>{kLarge, 10, 10};
        QTest::newRow("small between large") << QList<qsizetype>{kLarge, 10, 2 * kLarge};
        // Two frames are read off the GUI thread and the first is four times as long, so delivery
        // by order of completion would put e1 before e0.
        QTest::newRow("a larger one first") << QList<qsizetype>{4 * kLarge, kLarge, 10};
    }
    void framesKeepTheirOrderWhateverTheirSize()
    {
        QFETCH(QList<qsizetype>, sizes);
        LinkFixture link;
        QVERIFY(link.waitReady());
        QStringList pushed;
        link.daemon->onPushEvent = [&](const Json& e) {
            pushed << fromStd(e["event_type"].get<std::string>());
        };
        QStringList sent;
        for (int i = 0; i < sizes.size(); ++i) {
            // The type carries the index, as in e0, e1, e2, so the received list shows the order
            // directly.
            sent << QStringLiteral("e%1").arg(i);
            link.peer.sendText(eventOfSize(sent.back(), sizes[i]));
        }
        // The pong and the reply that end this wait come behind the large frames, so by then all
        // of the events have been delivered.
        QVERIFY(stillServing(link));
        QCOMPARE(pushed, sent);
    }

    // A reply that came before the link closed is delivered before the
    // close fails what is still pending, even while it is read off the GUI
    // thread.
    void aLargeReplyBeforeTheCloseIsDelivered()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        std::string heldId;
        link.peer.setHandler(QStringLiteral("sandbox.read"), [&](const Json& r) {
            heldId = r.value("id", std::string());
            return std::nullopt;
        });
        link.peer.replyNever(QStringLiteral("devis.list"));
        auto read = link.daemon->sendMcpRequest(QStringLiteral("sandbox.read"), Json::object());
        auto pending = link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object());
        // Both requests travel on one socket in order, so once devis.list is there, sandbox.read
        // has been too and heldId is set.
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("devis.list")).is_null());
        const std::string content(size_t(kLarge), 'c');
        link.peer.sendText(fromStd(Json{{"id", heldId},
                                        {"status", "ok"},
                                        {"result", {{"content", content}}}}
                                       .dump()));
        // Closed right behind the reply, with no pause, so the close can reach the link while the
        // large frame is still being read.
        link.peer.closeClients();
        const Json reply = TaskWait::result(std::move(read));
        QCOMPARE(reply["result"]["content"].get_ref<const std::string&>().size(), content.size());
        // Only the fact of failing matters here: devis.list was never answered, so the close has
        // to end it.
        QVERIFY(!TaskWait::failureText(std::move(pending)).isEmpty());
    }

    // The caller gets the reply less the "id" that paired it, whether it was
    // read on the GUI thread or off it; an "id" inside the result stays, and
    // so does the top-level one of a message that answers no request.
    void replyReachesItsCallerWithoutItsId_data()
    {
        QTest::addColumn<qsizetype>("padding");
        QTest::newRow("small") << qsizetype(0);
        QTest::newRow("large") << kLarge;
    }
    void replyReachesItsCallerWithoutItsId()
    {
        QFETCH(qsizetype, padding);
        LinkFixture link;
        QVERIFY(link.waitReady());
        // The inner "id" belongs to the data. Taking the pairing id out must touch the top level
        // only, or the caller would lose d1.
        const Json result{{"id", "d1"}, {"pad", std::string(size_t(padding), 'p')}};
        link.peer.setHandler(QStringLiteral("devis.get"), [&](const Json& r) -> std::optional<Json> {
            return Json{{"status", "ok"}, {"id", r["id"]}, {"result", result}};
        });
        const Json reply = link.request(QStringLiteral("devis.get"));
        // Whole maps are compared, so a pairing id left in place or any other key lost on the way
        // fails the check.
        QCOMPARE_JSON(reply, (Json{{"status", "ok"}, {"result", result}}));

        Json pushed;
        link.daemon->onPushEvent = [&](const Json& e) { pushed = e; };
        // This id pairs with no request, so it is part of the event and must reach the receiver
        // unchanged.
        link.peer.sendText(QStringLiteral(R"({"event_type":"x","id":"evt_1","pad":"%1"})")
                               .arg(QString(padding, QLatin1Char('p'))));
        QVERIFY(QTest::qWaitFor([&] { return !pushed.is_null(); }));
        QCOMPARE_JSON(pushed["id"], Json("evt_1"));
    }

    // A request whose reply is kept as read: the same reply map, the same
    // failures, small or read off the GUI thread.
    void documentRequestsKeepTheReplyAsRead_data()
    {
        QTest::addColumn<qsizetype>("padding");
        QTest::addColumn<QString>("failure");
        QTest::newRow("small") << qsizetype(0) << QString();
        QTest::newRow("large") << kLarge << QString();
        QTest::newRow("error") << qsizetype(0) << QStringLiteral("Exception: Liste indisponible");
        QTest::newRow("large error") << kLarge << QStringLiteral("Exception: Liste indisponible");
    }
    // The handler answers with an error or with one contact, padded in both cases, so the document
    // path meets success and failure on either side of the off-thread threshold.
    void documentRequestsKeepTheReplyAsRead()
    {
        QFETCH(qsizetype, padding);
        QFETCH(QString, failure);
        LinkFixture link;
        QVERIFY(link.waitReady());
        const QString method = QStringLiteral("crm.list");
        const std::string pad(size_t(padding), 'p');
        link.peer.setHandler(method, [&](const Json& request) {
            if (!failure.isEmpty())
                return Json{{"status", "error"},
                            {"error", {{"message", "Liste indisponible"}, {"pad", pad}}}};
            return DaemonPeer::okReply(request, Json{{"contacts", Json::array({{{"id", "ct_1"}}})},
                                                     {"pad", pad}});
        });
        auto task = link.daemon->sendMcpRequestDocument(method, Json::object());
        if (!failure.isEmpty()) {
            // Error replies do not come back as documents: they fail the task with the same text
            // an ordinary request would give.
            QCOMPARE(TaskWait::failureText(std::move(task)), failure);
            return;
        }
        const JsonUtil::Document reply = TaskWait::result(std::move(task));
        // The contact is read by the provider's own function, which shows that the document is
        // usable by the code that consumes it and not merely present.
        const QList<CrmContact> contacts = CrmProvider::contactsOfReply(reply);
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts[0].id(), QStringLiteral("ct_1"));
        QVERIFY(stillServing(link));
    }

    void messageOverTheSizeLimitIsRefusedAndTheLinkStaysUp()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        int pushed = 0;
        link.daemon->onPushEvent = [&](const Json&) { ++pushed; };
        LogCapture logs;
        // The value alone has the greatest permitted size, so the JSON around it takes the message
        // over the limit.
        const QString blob(JsonLimits::kMaxMessageBytes, QLatin1Char('a'));
        link.peer.sendText(QStringLiteral(R"({"event_type":"x","payload":{"b":"%1"}})").arg(blob));
        QVERIFY(stillServing(link));
        // Checked after a later ping and request were answered, so the event was dropped and is
        // not just late. Above this limit a message is refused; only above the larger socket cap
        // is the link closed.
        QCOMPARE(pushed, 0);
        QVERIFY(logs.contains(
            QStringLiteral("au-delà de la limite de %1").arg(JsonLimits::kMaxMessageBytes)));
        QCOMPARE(link.peer.connectionsAccepted(), 1);
    }

    void messageOverTheSocketCapClosesTheLinkLikeTheDaemonWould()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        link.peer.replyNever(QStringLiteral("devis.list"));
        // The request's time-out is not what this test is about: a busy
        // machine takes a while to write the huge message.
        auto pending = link.daemon->sendMcpRequest(QStringLiteral("devis.list"), Json::object(),
                                                   TaskWait::unscaledTimeout(30000));
        QVERIFY(!link.peer.waitForMethod(QStringLiteral("devis.list")).is_null());
        // One character over the cap. That it is not JSON makes no difference: the socket gives up
        // on it before it could be parsed.
        link.peer.sendText(QString(DaemonProvider::kSocketMessageCap + 1, QLatin1Char('a')));
        // The pending request gets the same text as when the peer closes, so callers need not tell
        // the two apart.
        QCOMPARE(TaskWait::failureText(std::move(pending), 30000),
                 QStringLiteral("Exception: Connexion WebSocket fermée"));
        QVERIFY(!link.daemon->isConnected());
        // As after any close by the peer, the link returns only when a caller connects.
        TaskWait::result(link.daemon->connect());
        QVERIFY(stillServing(link));
    }

    void throwingReceiverIsCaughtAndNothingPublished()
    {
        LinkFixture link;
        QVERIFY(link.waitReady());
        LogCapture logs;
        QStringList tools;
        link.daemon->onPushEvent = [](const Json&) { throw std::runtime_error("receiver broke"); };
        QObject::connect(link.daemon.get(), &DaemonProvider::toolDoneEvents, [&](const QString& t) { tools << t; });
        link.peer.pushEvent(QStringLiteral("tool.done"), Json{{"tool", "devis_create"}});
        // The receiver runs inside the same guard as the parsing, so its exception is logged with
        // the parsing prefix and does not escape into the event loop.
        QVERIFY(QTest::qWaitFor([&] { return logs.contains(QStringLiteral("Erreur parsing : receiver broke")); }));
        // The receiver comes before the publishing, so its exception cuts the handling short and
        // subscribers hear nothing of this tool.
        QVERIFY(tools.isEmpty());
        QCOMPARE_JSON(link.request(QStringLiteral("crm.list"))["status"], Json("ok"));
    }
};

QUORVAL_TEST_MAIN(TestDaemonRequests)
#include "test_daemon_requests.moc"
