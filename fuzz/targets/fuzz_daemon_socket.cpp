// DaemonSocket's frame reader: after a successful opening, a byte stream as
// a peer would send it, written in pieces whose sizes the fuzzer chooses,
// so that headers, lengths and payloads are cut anywhere. Each text message
// handed on must be UTF-8 and within the cap.
//
// Input: one byte choosing the message cap, two seeding the piece sizes,
// then the stream.

#include "fuzz_support.h"

#include "core/platform/daemon_socket.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>

namespace {

QTcpServer& server()
{
    static QTcpServer s;
    if (!s.isListening() && !s.listen(QHostAddress::LocalHost, 0))
        std::abort();
    return s;
}

// The handshake request's key, once the whole request has come.
QByteArray readKey(QTcpSocket& peer)
{
    QByteArray request;
    for (int round = 0; round < 200 && !request.contains("\r\n\r\n"); ++round) {
        QCoreApplication::processEvents();
        if (peer.bytesAvailable() || peer.waitForReadyRead(5))
            request += peer.readAll();
    }
    for (const QByteArray& line : request.split('\n')) {
        if (line.toLower().startsWith("sec-websocket-key:"))
            return line.mid(18).trimmed();
    }
    return {};
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    if (size < 3)
        return 0;
    const qsizetype cap = qsizetype(16) << (data[0] % 8); // 16 B to 2 KiB
    quint32 seed = quint32(data[1]) << 8 | data[2];
    data += 3;
    size -= 3;

    QTcpServer& listener = server();
    DaemonSocket client;
    client.setMaxMessageBytes(cap);
    QObject::connect(&client, &DaemonSocket::textMessageReceived, [cap](const QByteArray& utf8) {
        if (utf8.size() > cap || !DaemonSocket::isValidUtf8(utf8.constData(), utf8.size()))
            std::abort();
    });
    QObject::connect(&client, &DaemonSocket::binaryMessageReceived, [cap](const QByteArray& bytes) {
        if (bytes.size() > cap)
            std::abort();
    });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(listener.serverPort())));
    if (!listener.waitForNewConnection(2000))
        std::abort();
    QTcpSocket* peer = listener.nextPendingConnection();
    const QByteArray key = readKey(*peer);
    if (key.isEmpty())
        std::abort();
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    peer->flush();
    for (int round = 0; round < 1000 && client.state() == DaemonSocket::State::Connecting; ++round)
        QCoreApplication::processEvents();
    if (!client.isOpen()) {
        if (qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
            std::fprintf(stderr, "daemon_socket: the opening failed: %s\n", qPrintable(client.errorString()));
        client.abort();
        delete peer;
        return 0; // the opening itself is another reader's matter (tests/link)
    }

    // The stream in pieces of 1 to 64 bytes.
    size_t at = 0;
    while (at < size && client.isOpen()) {
        seed = seed * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>(size - at, 1 + (seed >> 16) % 64);
        peer->write(reinterpret_cast<const char*>(data + at), qint64(piece));
        peer->flush();
        at += piece;
        settle(2);
    }
    peer->disconnectFromHost();
    settle(3);
    if (qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        std::fprintf(stderr, "daemon_socket: %zu of %zu bytes written, close code %d\n", at, size,
                     int(client.closeCode()));
    client.abort();
    delete peer;
    settle(1);
    return 0;
}
