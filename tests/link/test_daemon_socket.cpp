// The link's WebSocket client: against Qt's own WebSocket server for what a
// real server does, and against raw TCP peers for what no real server will
// do (bad answers to the opening, broken frames), each ending with the
// client closed or refused and the program going on.

#include "core/platform/daemon_socket.h"
#include "core/timing.h"
#include "support/test_env.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

// Qt's server, one client at a time, echoing every text message back.
struct QtServer {
    QWebSocketServer server{QStringLiteral("socket-test"), QWebSocketServer::NonSecureMode};
    // The last client accepted. It becomes null by itself when the socket is destroyed.
    QPointer<QWebSocket> client;
    QList<QByteArray> pongs;
    // Read when a client connects, so set it before opening. Zero leaves Qt's own frame size in
    // place.
    quint64 outgoingFrameSize = 0;
    bool echo = true;

    QtServer()
    {
        // Port 0 lets the system pick a free one, which url() then reads back, so parallel runs do
        // not collide.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            client = server.nextPendingConnection();
            if (outgoingFrameSize)
                client->setOutgoingFrameSize(outgoingFrameSize);
            // The client is also the context object, so the connection goes away with it.
            QObject::connect(client, &QWebSocket::textMessageReceived, client,
                             [this](const QString& text) {
                                 if (echo)
                                     client->sendTextMessage(text);
                             });
            QObject::connect(client, &QWebSocket::pong, client,
                             [this](quint64, const QByteArray& payload) { pongs << payload; });
        });
    }
    // The query is there so that a test can check it reaches the server.
    QUrl url() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?x=1").arg(server.serverPort()));
    }
};

// The client's signals, in order, as "connected", "text:<bytes>",
// "error", "disconnected".
struct Events {
    // Holds bare event names in order of arrival; the payloads of text messages go to texts.
    QStringList seen;
    QList<QByteArray> texts;

    // The lambdas keep the address of this object, so it must stay where it was built and not be
    // copied or moved.
    explicit Events(DaemonSocket& socket)
    {
        QObject::connect(&socket, &DaemonSocket::connected, [this] { seen << "connected"; });
        QObject::connect(&socket, &DaemonSocket::disconnected, [this] { seen << "disconnected"; });
        QObject::connect(&socket, &DaemonSocket::errorOccurred, [this] { seen << "error"; });
        // The payload is stored before the event is noted, so whoever sees "text" in seen finds
        // its bytes in texts.
        QObject::connect(&socket, &DaemonSocket::textMessageReceived,
                         [this](const QByteArray& t) { texts << t; seen << "text"; });
        QObject::connect(&socket, &DaemonSocket::binaryMessageReceived,
                         [this] { seen << "binary"; });
    }
    // Looks through the whole history, so an event that came before the call returns true at once.
    // False means qWaitFor's default time ran out.
    bool wait(const QString& event) { return QTest::qWaitFor([&] { return seen.contains(event); }); }
};

// The listener must exist before open, or an early signal would be missed.
bool openOn(DaemonSocket& socket, Events& events, const QUrl& url)
{
    socket.open(url);
    return events.wait(QStringLiteral("connected"));
}

// Builds an unmasked frame, as a server sends it: frame(0x81, "hi") gives 81 02 68 69. The default
// lengthByte means "use the payload's size", which holds up to 125 bytes. For longer or false
// lengths pass the byte yourself and, with 126 or 127, start the payload with the extended length.
QByteArray frame(quint8 first, const QByteArray& payload, quint8 lengthByte = 0xFF)
{
    QByteArray out;
    out += char(first);
    out += char(lengthByte == 0xFF ? quint8(payload.size()) : lengthByte);
    return out + payload;
}

// A TCP peer that reads the opening request, answers it with `answer`
// (given the key; the right 101 answer when null) followed by `after`,
// then records what the client sends.
class RawPeer : public QTcpServer {
public:
    using Answer = std::function<QByteArray(const QByteArray& key)>;
    Answer answer;
    // Sent in the same write as the answer, so the client may find frames right behind the headers
    // in one read.
    QByteArray after;
    bool hangUpAfter = false;
    // Filled up to and including the blank line; its presence tells onRead that the opening is
    // over.
    QByteArray request;
    QByteArray received; // after the request
    QPointer<QTcpSocket> socket;

    RawPeer()
    {
        listen(QHostAddress::LocalHost, 0);
        QObject::connect(this, &QTcpServer::newConnection, [this] {
            socket = nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { onRead(); });
        });
    }
    // The proof the WebSocket standard asks of a server: SHA-1 of the client's key joined to a
    // fixed GUID, in base64.
    static QByteArray acceptOf(const QByteArray& key)
    {
        return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                        QCryptographicHash::Sha1)
            .toBase64();
    }
    // Correct but awkward on purpose: Upgrade has mixed case and Connection lists two tokens, so a
    // client that compares whole strings exactly would refuse it.
    static QByteArray goodAnswer(const QByteArray& key)
    {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\n"
               "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Accept: " +
            acceptOf(key) + "\r\n\r\n";
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(serverPort())); }

    // The code of the close frame the client sent (0: none yet).
    int closeCodeReceived() const
    {
        // A client's close frame with a code takes at least 8 bytes: 2 of header, 4 of mask, 2 of
        // code. Only the start of received is examined, so the close must be the first frame the
        // client sends.
        if (received.size() < 8 || quint8(received[0]) != 0x88)
            return 0;
        const QByteArray mask = received.mid(2, 4);
        // The code is big-endian and masked byte by byte. With a mask starting 11 22, the bytes 12
        // CA unmask to 03 E8, which is 1000.
        return ((quint8(received[6]) ^ quint8(mask[0])) << 8) |
            (quint8(received[7]) ^ quint8(mask[1]));
    }

private:
    // Works in two phases: it gathers the request until the blank line and answers once, then
    // appends all later bytes to received. The request may come in several pieces, so an
    // incomplete one just waits for the next call.
    void onRead()
    {
        if (!request.contains("\r\n\r\n")) {
            request += socket->readAll();
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Bytes past the blank line already belong to the frames, so they are moved over
            // before the request is cut.
            received = request.mid(end + 4);
            request.truncate(end + 4);
            const auto match =
                QRegularExpression(QStringLiteral("Sec-WebSocket-Key: (\\S+)\r\n")).match(QString::fromLatin1(request));
            const QByteArray key = match.captured(1).toLatin1();
            // An answer function that returns nothing makes a silent peer, whereas a null function
            // gives the good answer.
            socket->write((answer ? answer(key) : goodAnswer(key)) + after);
            // disconnectFromHost sends what is still queued before it closes, so the client gets
            // the answer and the extra bytes first.
            if (hangUpAfter)
                socket->disconnectFromHost();
            return;
        }
        received += socket->readAll();
    }
};

} // namespace

// Each test that opens a link builds its own peer, socket and listener, the listener after the
// socket it watches. Where the code sent on the wire matters, the raw peer is used, since it keeps
// the client's bytes as they came.
class TestDaemonSocket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- against Qt's server ---

    void messagesTravelBothWays_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("serverFrameSize"); // 0: one frame per message
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("accents and emoji") << QByteArray("{\"t\":\"é € 😀\"}") << 0;
        // 125 is the largest size that fits in the length byte itself; 126 and 127 there announce
        // a 2-byte or an 8-byte length. The next two rows sit just past each limit, 65535 being
        // the most that 16 bits hold.
        QTest::newRow("125 bytes, the short length") << QByteArray(125, 'a') << 0;
        QTest::newRow("126 bytes, the 16-bit length") << QByteArray(126, 'b') << 0;
        QTest::newRow("65536 bytes, the 64-bit length") << QByteArray(65536, 'c') << 0;
        QTest::newRow("3 MiB") << QByteArray(3 * 1024 * 1024, 'd') << 0;
        QTest::newRow("fragmented by the server") << QByteArray(10000, 'e') << 1000;
        // The euro sign takes three bytes, so a cut at 1000 falls after 333 whole characters and
        // one byte of the next. Checking each fragment alone as UTF-8 would reject this valid
        // message.
        QTest::newRow("fragmented, a character across frames") << QString(3000, QChar(0x20AC)).toUtf8() << 1000;
    }
    void messagesTravelBothWays()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, serverFrameSize);
        QtServer server;
        // Has to precede the opening, since the server applies it on connection.
        server.outgoingFrameSize = quint64(serverFrameSize);
        DaemonSocket socket;
        Events events(socket);
        QVERIFY(openOn(socket, events, server.url()));
        QCOMPARE(server.client->requestUrl().query(), QStringLiteral("x=1"));
        // Both messages go out without waiting for the first echo, so they must also stay separate
        // and in order.
        for (int round = 0; round < 2; ++round) // the kept buffers serve again
            socket.sendText(text);
        // Counts messages, not bytes, so that the empty message must be delivered too.
        QTRY_COMPARE(events.texts.size(), 2);
        QCOMPARE(events.texts[0], text);
        QCOMPARE(events.texts[1], text);
        QVERIFY(socket.isOpen());
    }

    void pingIsAnsweredWithItsPayload()
    {
        QtServer server;
        DaemonSocket socket;
        Events events(socket);
        QVERIFY(openOn(socket, events, server.url()));
        server.client->ping("abc");
        // Compares the whole list: exactly one pong, carrying the ping's own bytes.
        QTRY_COMPARE(server.pongs, QList<QByteArray>{"abc"});
        QVERIFY(socket.isOpen());
    }

    // 1000 is the normal closure, 1001 means going away, and 4000 starts the range left to
    // applications. The client must report whichever code was used.
    void closing_data()
    {
        QTest::addColumn<bool>("byClient");
        QTest::addColumn<int>("code");
        QTest::newRow("the client closes") << true << 1000;
        QTest::newRow("the server closes, going away") << false << 1001;
        QTest::newRow("the server closes, an application code") << false << 4000;
    }
    void closing()
    {
        QFETCH(bool, byClient);
        QFETCH(int, code);
        QtServer server;
        DaemonSocket socket;
        Events events(socket);
        QVERIFY(openOn(socket, events, server.url()));
        QPointer<QWebSocket> peer = server.client;
        quint16 seenByServer = 0;
        // The code is taken at the moment of disconnection, on the server's side, to check that
        // both ends agree on it.
        QObject::connect(peer, &QWebSocket::disconnected, peer,
                         [&] { seenByServer = quint16(peer->closeCode()); });
        if (byClient)
            socket.close();
        else
            peer->close(QWebSocketProtocol::CloseCode(code));
        QVERIFY(events.wait(QStringLiteral("disconnected")));
        // The whole sequence is compared: an orderly close raises no error and is reported once.
        QCOMPARE(events.seen, (QStringList{"connected", "disconnected"}));
        QCOMPARE(int(socket.closeCode()), code);
        QTRY_COMPARE(int(seenByServer), code);
        QCOMPARE(socket.state(), DaemonSocket::State::Unconnected);
    }

    void messageOverTheCapCloses_data()
    {
        QTest::addColumn<int>("serverFrameSize");
        QTest::newRow("one frame") << 0;
        // 1001 bytes travel as 400, 400 and 201. No frame passes the cap alone, so the running
        // total has to be checked.
        QTest::newRow("fragments adding up past it") << 400;
    }
    void messageOverTheCapCloses()
    {
        QFETCH(int, serverFrameSize);
        QtServer server;
        server.outgoingFrameSize = quint64(serverFrameSize);
        DaemonSocket socket;
        // A small cap keeps the messages short. Each letter sent below is one byte in UTF-8, so
        // characters and bytes count the same.
        socket.setMaxMessageBytes(1000);
        Events events(socket);
        QVERIFY(openOn(socket, events, server.url()));
        LogCapture logs;
        server.client->sendTextMessage(QString(1000, QLatin1Char('a'))); // at the cap: taken
        QTRY_COMPARE(events.texts.size(), 1);
        // One byte over. The message is dropped whole: the count of texts stays at 1.
        server.client->sendTextMessage(QString(1001, QLatin1Char('a')));
        QVERIFY(events.wait(QStringLiteral("disconnected")));
        QCOMPARE(events.texts.size(), 1);
        // Going over the cap is a close begun by the client with a code, 1009 for a message too
        // big, and not a socket error.
        QVERIFY(!events.seen.contains(QStringLiteral("error")));
        QCOMPARE(int(socket.closeCode()), 1009);
        QVERIFY(logs.contains(QStringLiteral("fermeture 1009")));
    }

    // --- against peers no real server would be ---

    void hostilePeers_data()
    {
        QTest::addColumn<QString>("answer"); // "good" or a scripted one
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<int>("closeCode"); // 0: the opening is refused; -1: dropped
        // A valid frame put ahead of each bad one, to check that good data is delivered before the
        // connection is closed.
        const QByteArray hello = frame(0x81, "hi");
        QTest::newRow("wrong accept key") << "wrong-accept" << QByteArray() << false << 0;
        QTest::newRow("not 101") << "403" << QByteArray() << false << 0;
        QTest::newRow("no Upgrade header") << "no-upgrade" << QByteArray() << false << 0;
        QTest::newRow("megabytes of headers") << "huge-headers" << QByteArray() << false << 0;
        QTest::newRow("not HTTP") << "garbage" << QByteArray() << false << 0;
        QTest::newRow("masked server frame") << "good" << (hello + QByteArray("\x81\x82\x01\x02\x03\x04ab", 8)) << false << 1002;
        // 0xC1 is the final text frame 0x81 with the bit 0x40 added, which has a meaning only if
        // an extension was agreed.
        QTest::newRow("reserved bits") << "good" << (hello + frame(0xC1, "x")) << false << 1002;
        // Opcode 3 is reserved by the standard and has no defined meaning.
        QTest::newRow("unknown opcode") << "good" << (hello + frame(0x83, "x")) << false << 1002;
        QTest::newRow("ping of 126 bytes") << "good" << (hello + frame(0x89, QByteArray(2, '\0') + QByteArray(126, 'p'), 126)) << false << 1002;
        // 0x09 is a ping without the final bit 0x80. Control frames may not be fragmented.
        QTest::newRow("fragmented ping") << "good" << (hello + frame(0x09, "p")) << false << 1002;
        // Opcode 0 continues a message, and none is open here, as the greeting was complete in one
        // frame.
        QTest::newRow("continuation without a start") << "good" << (hello + frame(0x80, "x")) << false << 1002;
        // 0x01 opens a text message and leaves it unfinished; until it ends, only continuations
        // and control frames may follow.
        QTest::newRow("new message inside a fragmented one") << "good" << (hello + frame(0x01, "a") + frame(0x81, "b")) << false << 1002;
        // The top bit of a 64-bit length must be zero, so this is a malformed frame (1002). In the
        // next row the length is well formed but far too big, hence 1009. No payload follows in
        // either, so the client must decide on the header alone.
        QTest::newRow("2^63 bytes announced") << "good" << (hello + frame(0x81, QByteArray("\x80\0\0\0\0\0\0\0", 8), 127)) << false << 1002;
        QTest::newRow("2^62 bytes announced") << "good" << (hello + frame(0x81, QByteArray("\x40\0\0\0\0\0\0\0", 8), 127)) << false << 1009;
        // C0 AF spells the slash, U+002F, in two bytes where one is enough. UTF-8 allows only the
        // shortest form.
        QTest::newRow("overlong UTF-8") << "good" << (hello + frame(0x81, "\xC0\xAF")) << false << 1007;
        // ED A0 80 would decode to U+D800, half of a UTF-16 pair and not a character.
        QTest::newRow("UTF-16 surrogate in UTF-8") << "good" << (hello + frame(0x81, "\xED\xA0\x80")) << false << 1007;
        // A close payload is either empty or starts with a two-byte code, so a single byte is
        // malformed.
        QTest::newRow("close of one byte") << "good" << (hello + frame(0x88, "\x03")) << false << 1002;
        // 03 ED is 1005, a code kept for local reports of "no code given" that must not be sent in
        // a frame.
        QTest::newRow("close with a reserved code") << "good" << (hello + frame(0x88, QByteArray("\x03\xED", 2))) << false << 1002;
        // Here 1005 is used as intended: reported by the client, never put on the wire.
        QTest::newRow("close without a code is echoed empty") << "good" << (hello + frame(0x88, "")) << false << 1005;
        // The header announces 100 bytes, 3 arrive and the connection ends. There is no closing
        // handshake, so no code is checked.
        QTest::newRow("closes mid-frame") << "good" << (hello + frame(0x81, "abc", 100)) << true << -1;
    }
    // A refused opening and a dropped connection each return early with their own checks; the rest
    // must end in a close frame whose code matches on both sides.
    void hostilePeers()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, after);
        QFETCH(bool, hangUp);
        QFETCH(int, closeCode);
        RawPeer peer;
        if (answer != u"good")
            peer.answer = [answer](const QByteArray& key) -> QByteArray {
                // The key is altered before hashing, so the value has the right form and length
                // and only a real comparison can reject it.
                if (answer == u"wrong-accept")
                    return "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Accept: " + RawPeer::acceptOf(key + "x") + "\r\n\r\n";
                if (answer == u"403")
                    return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
                if (answer == u"no-upgrade")
                    return "HTTP/1.1 101 OK\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                        RawPeer::acceptOf(key) + "\r\n\r\n";
                // Never sends the blank line, so the client must give up on size; waiting for the
                // end of the headers would last forever.
                if (answer == u"huge-headers")
                    return "HTTP/1.1 101 OK\r\n" + QByteArray(4 * 1024 * 1024, 'h');
                // Ends with a blank line, so the header block looks complete and must be refused
                // for its first line.
                return QByteArray("SSH-2.0-peer\r\n\r\n");
            };
        peer.after = after;
        peer.hangUpAfter = hangUp;
        DaemonSocket socket;
        Events events(socket);
        LogCapture logs;
        socket.open(peer.url());
        QVERIFY(events.wait(QStringLiteral("disconnected")));
        QCOMPARE(socket.state(), DaemonSocket::State::Unconnected);
        if (closeCode == 0) {
            // "connected" must not appear, not even briefly before the refusal.
            QCOMPARE(events.seen, (QStringList{"error", "disconnected"}));
            QVERIFY(logs.contains(QStringLiteral("Ouverture refusée")));
            // One refusal gives one line in the log, even for megabytes of headers.
            QCOMPARE(logs.lines().size(), 1);
            return;
        }
        // The frame that came with the answer was read first.
        QCOMPARE(events.texts, QList<QByteArray>{"hi"});
        if (closeCode < 0) {
            // Only the last event is fixed; whether an error comes before it is left open.
            QCOMPARE(events.seen.last(), QStringLiteral("disconnected"));
            return;
        }
        QVERIFY(!events.seen.contains(QStringLiteral("error")));
        QCOMPARE(int(socket.closeCode()), closeCode);
        // An empty close from the client is 88 80: the mask bit with length zero. There is no code
        // to unmask, so the first two bytes are compared directly.
        if (closeCode == 1005)
            QTRY_COMPARE(peer.received.left(2), QByteArray("\x88\x80", 2));
        else
            QTRY_COMPARE(peer.closeCodeReceived(), closeCode);
        QVERIFY(logs.contains(QStringLiteral("fermeture %1").arg(closeCode)) || closeCode == 1005);
    }

    // Masks come from the system's entropy: none is what the program's
    // seeded generator gives next, which anyone who saw enough masks could
    // compute, and none comes twice, across the batches they are drawn in.
    void masksAreNotTheSeededSequence()
    {
        // The raw peer is needed because a real server would unmask the frames and hide the masks.
        RawPeer peer;
        DaemonSocket socket;
        Events events(socket);
        QVERIFY(openOn(socket, events, peer.url()));
        // A copy, not a reference: drawing from it below leaves the program's generator where it
        // is. It has to be taken before the frames are sent, to cover the numbers they would use.
        QRandomGenerator seeded(*QRandomGenerator::global()); // where it stands now
        constexpr int kFrames = 200;
        constexpr int kFrameBytes = 2 + 4 + 1; // header, mask, one byte
        for (int i = 0; i < kFrames; ++i)
            socket.sendText("m");
        // 200 frames of 7 bytes make 1400. The exact total also confirms the fixed stride that the
        // loop below relies on.
        QTRY_COMPARE(peer.received.size(), kFrames * kFrameBytes);
        QSet<quint32> upcoming;
        // Looks 4096 numbers ahead, far more than one per frame, so masks would still be found if
        // other draws came in between.
        for (int i = 0; i < 4096; ++i)
            upcoming.insert(seeded.generate());
        int predicted = 0;
        QSet<quint32> masks;
        for (int i = 0; i < kFrames; ++i) {
            quint32 mask = 0;
            // Skips the two header bytes: the frame at index 3 starts at byte 21 and its mask at
            // 23. memcpy is used because such offsets are not aligned for a 32-bit read.
            std::memcpy(&mask, peer.received.constData() + i * kFrameBytes + 2, 4);
            predicted += upcoming.contains(mask) ? 1 : 0;
            masks.insert(mask);
        }
        // With 200 masks against 4096 of about 4.3 billion values, even one match by chance is
        // very unlikely, while a seeded source would match nearly every time. The next check
        // allows one repeat for the same reason.
        QCOMPARE_LE(predicted, 1); // one by chance at the very most
        QCOMPARE_GE(masks.size(), kFrames - 1);
    }

    // After the closing handshake, whoever began it, the client waits for
    // the server to end the TCP connection (so that the server holds its
    // TIME_WAIT), and cuts it itself once kCloseWait has passed.
    void closingLeavesTheEndToTheServer_data()
    {
        QTest::addColumn<bool>("byClient");
        QTest::addColumn<bool>("serverEnds");
        QTest::newRow("the client closes, the server ends the connection") << true << true;
        QTest::newRow("the server closes and ends the connection") << false << true;
        QTest::newRow("the client closes, the server never ends it") << true << false;
        QTest::newRow("the server closes, never ends it") << false << false;
    }
    void closingLeavesTheEndToTheServer()
    {
        QFETCH(bool, byClient);
        QFETCH(bool, serverEnds);
        // The wait is what this test is about: long where the server ends
        // the connection (the client must not be the one that does), short
        // where it never does.
        const double scale = Timing::scale();
        Timing::setScale(serverEnds ? 10 : 0.15);
        // The scale is shared by the whole program, and a failed check returns early, so a guard
        // puts it back for the tests that follow.
        const auto restore = qScopeGuard([scale] { Timing::setScale(scale); });
        // Computed after the scale is set, so it is the wait this run really uses.
        const qint64 waitMs = Timing::scaled(DaemonSocket::kCloseWait).count();

        RawPeer peer;
        DaemonSocket socket;
        Events events(socket);
        QVERIFY(openOn(socket, events, peer.url()));
        QTRY_VERIFY(peer.socket);
        bool serverEnding = false;
        bool clientEndedFirst = false;
        QElapsedTimer sinceServerClose;
        qint64 clientEndedAfterMs = -1;
        QObject::connect(peer.socket, &QTcpSocket::disconnected, peer.socket, [&] {
            // serverEnding is raised just before the server disconnects, so finding it still false
            // means that the client ended the connection.
            clientEndedFirst = !serverEnding;
            clientEndedAfterMs = sinceServerClose.elapsed();
        });

        const QByteArray serverClose = frame(0x88, QByteArray("\x03\xE8", 2));
        if (byClient) {
            socket.close();
            // The server must not answer before the client's close has arrived, or the case would
            // turn into one where the server closes first.
            QTRY_COMPARE(peer.closeCodeReceived(), 1000);
        }
        // Started before the write, so the measured time cannot come out shorter than the client's
        // own wait.
        sinceServerClose.start();
        peer.socket->write(serverClose); // the answer, or the server's own close
        if (!byClient)
            QTRY_COMPARE(peer.closeCodeReceived(), 1000); // echoed

        if (serverEnds) {
            QTest::qWait(100); // the time a client that cuts at once would take
            QVERIFY(!clientEndedFirst);
            serverEnding = true;
            peer.socket->disconnectFromHost();
            QVERIFY(events.wait(QStringLiteral("disconnected"))); // long before kCloseWait
            QVERIFY(!clientEndedFirst);
        } else {
            QVERIFY(events.wait(QStringLiteral("disconnected")));
            QTRY_VERIFY(clientEndedAfterMs >= 0);
            // The tenth of slack allows for timers that fire a little early. A client that cuts at
            // once would still fall far below it.
            QVERIFY2(clientEndedAfterMs >= waitMs * 9 / 10,
                     qPrintable(QStringLiteral("cut after %1 ms").arg(clientEndedAfterMs)));
        }
        // Holds in all four cases: even when the client has to cut the connection itself, it is
        // reported as a normal close with 1000.
        QCOMPARE(events.seen, (QStringList{"connected", "disconnected"}));
        QCOMPARE(int(socket.closeCode()), 1000);
    }

    // A peer that accepts the connection but never answers leaves the socket in Connecting; it is
    // the caller that ends the attempt.
    void silentPeerLeavesTheOpeningToItsCaller()
    {
        RawPeer peer;
        peer.answer = [](const QByteArray&) { return QByteArray(); };
        DaemonSocket socket;
        Events events(socket);
        socket.open(peer.url());
        // Waits for the request, so that the abort falls after the opening was sent and not during
        // the TCP connection.
        QTRY_VERIFY(!peer.request.isEmpty());
        QCOMPARE(socket.state(), DaemonSocket::State::Connecting);
        socket.abort();
        // Checked without waiting: abort must report the disconnection before it returns, and
        // without an error.
        QCOMPARE(events.seen, QStringList{"disconnected"});
        QVERIFY(peer.request.startsWith("GET /ws HTTP/1.1\r\n"));
        QVERIFY(peer.request.contains("Sec-WebSocket-Version: 13\r\n"));
        // The port belongs in the Host header because it is not the default one for the scheme.
        QVERIFY(peer.request.contains(QStringLiteral("Host: 127.0.0.1:%1\r\n").arg(peer.serverPort()).toLatin1()));
    }

    void secureAddressVerifiesThePeer()
    {
        // A self-signed certificate for 127.0.0.1, made for this run.
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        // Allows a full minute, since generating an RSA key can be slow on a busy machine.
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile certFile(dir.filePath("cert.pem"));
        QFile keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        DaemonSocket socket;
        Events events(socket);
        socket.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(server.serverPort())));
        QVERIFY(events.wait(QStringLiteral("disconnected")));
        // The refusal comes during the TLS handshake, so "connected" is never emitted.
        QCOMPARE(events.seen, (QStringList{"error", "disconnected"}));
        // Refused by the certificate check, not by a failed connection.
        QVERIFY2(socket.errorString().contains(QStringLiteral("self-signed"), Qt::CaseInsensitive),
                 qPrintable(socket.errorString()));
    }

    void utf8Validation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        // Sixteen bytes, longer than a 64-bit word, for a check that takes several bytes at a
        // time.
        QTest::newRow("ASCII over a word") << QByteArray("abcdefghijklmnop") << true;
        QTest::newRow("two, three, four bytes") << QByteArray("é€😀") << true;
        // The last code point there is. The next row changes 8F BF BF to 90 80 80, which would be
        // U+110000, one past it.
        QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        // The slash again, this time stretched to three bytes.
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        // E2 82 are the first two of the euro sign's three bytes. The check must reject the text
        // and not read past the given size to look for the third.
        QTest::newRow("cut at the end") << QByteArray("abcdefgh\xE2\x82") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        // FF cannot occur anywhere in UTF-8, neither as a first byte nor as a continuation.
        QTest::newRow("0xFF") << QByteArray("ab\xFF") << false;
    }
    // Calls the static check directly, on complete texts; characters split across frames are
    // covered by the fragmented messages above.
    void utf8Validation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(DaemonSocket::isValidUtf8(bytes.constData(), bytes.size()), valid);
    }
};

QUORVAL_TEST_MAIN(TestDaemonSocket)
#include "test_daemon_socket.moc"
