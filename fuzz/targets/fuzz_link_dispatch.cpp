// The link's dispatch of incoming frames: a DaemonProvider connected to a
// peer on 127.0.0.1, with the conversation and files holders receiving its
// pushed events. Each input is one text frame the peer sends: as it is
// (an event, another message, something malformed), or as the reply to a
// request under way (every "@ID@" in it replaced by that request's id): a
// bare request, the link's session list, or the files holder's list.
//
// Input: one byte choosing how the frame is sent, then the frame.

#include "fuzz_support.h"

#include "core/models/reply_shape.h"
#include "core/platform/preferences.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/sandbox_provider.h"
#include "core/request_error.h"
#include "support/daemon_peer.h"
#include "support/fake_identity.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <optional>

namespace {

struct Link {
    QTemporaryDir folder;
    DaemonPeer peer;
    FakeIdentity identity;
    std::unique_ptr<DaemonProvider> daemon;
    std::unique_ptr<ChatProvider> chat;
    std::unique_ptr<SandboxProvider> sandbox;
    QTimer pinger;
    // The request the next frame answers, held back by the peer.
    bool holding = false;
    std::optional<Json> held;

    Link()
    {
        Preferences::setFilePath(folder.filePath(QStringLiteral("preferences.ini")));
        if (!peer.listen())
            std::abort();
        Preferences& p = Preferences::instance();
        p.setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
        p.setInt(QStringLiteral("daemon_port"), peer.port());
        p.setBool(QStringLiteral("daemon_use_tls"), false);
        for (const char* method : {"fuzz.reply", "session.list", "sandbox.list"}) {
            peer.setHandler(QString::fromLatin1(method), [this](const Json& request) -> std::optional<Json> {
                if (!holding)
                    return DaemonPeer::okReply(request, Json::object());
                held = request;
                return std::nullopt;
            });
        }
        identity.signIn(QStringLiteral("uid-1"));
        identity.install();
        daemon = std::make_unique<DaemonProvider>(&identity);
        daemon->setLaunchFolders(folder.path(), folder.path());
        chat = std::make_unique<ChatProvider>(*daemon);
        sandbox = std::make_unique<SandboxProvider>(*daemon);
        // Pings keep the heartbeat content however long the run.
        pinger.callOnTimeout([this] { peer.sendPing(); });
        pinger.start(5000);
    }
};

template <class Done>
bool spinUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A request through the link, answered by the peer: every frame sent
// before it has been handled when it returns.
QCoro::Task<> roundTrip(DaemonProvider& daemon, bool& done)
{
    try {
        co_await daemon.sendMcpRequest(QStringLiteral("ping"), Json::object(), std::chrono::seconds(10));
    } catch (const RequestError&) {
    }
    done = true;
}

// A bare request whose reply a caller reads as the holders do.
QCoro::Task<> bareRequest(DaemonProvider& daemon)
{
    try {
        const Json reply = co_await daemon.sendMcpRequest(QStringLiteral("fuzz.reply"), Json::object(),
                                                          std::chrono::seconds(10));
        const Json& result = ReplyShape::result(reply);
        ReplyShape::text(result, "text");
        ReplyShape::objects(ReplyShape::list(result, "items"));
    } catch (const RequestError&) {
    } catch (const ReplyShape::Error&) {
    }
}

QCoro::Task<> sessionList(DaemonProvider& daemon)
{
    co_await daemon.loadSessions();
}

QCoro::Task<> fileList(SandboxProvider& sandbox)
{
    co_await sandbox.loadFiles();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    static Link* link = new Link; // kept for the whole run: one connection
    DaemonProvider& daemon = *link->daemon;
    if (!daemon.isConnected()) {
        daemon.connectInBackground();
        if (!spinUntil([&] { return daemon.isConnected(); }, 10000))
            std::abort(); // the peer stopped answering: not a finding of the input
    }
    const unsigned mode = FuzzSupport::choose(data, size, 4);
    QByteArray frame = FuzzSupport::bytes(data, size);

    if (mode > 0) {
        link->holding = true;
        link->held.reset();
        switch (mode) {
        case 1: bareRequest(daemon); break;
        case 2: sessionList(daemon); break;
        case 3: fileList(*link->sandbox); break;
        }
        spinUntil([&] { return link->held.has_value(); }, 2000);
        link->holding = false;
        if (link->held)
            frame.replace("@ID@", QByteArray::fromStdString(link->held->value("id", std::string())));
    }
    link->peer.sendText(QString::fromUtf8(frame));
    // A held request that the frame did not answer gets the peer's answer.
    if (link->held)
        link->peer.answer(*link->held, DaemonPeer::okReply(*link->held, Json::object()));
    bool done = false;
    roundTrip(daemon, done);
    spinUntil([&] { return done; }, 10000);
    return 0;
}
