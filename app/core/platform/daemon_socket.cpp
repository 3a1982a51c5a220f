/*
 * Runs the client side of a WebSocket over a TCP or TLS socket. open() starts the transport; its
 * readyRead signal first has the HTTP answer checked, then frames parsed into m_message and handed
 * out as whole messages. The parsing position lives in members, so a header or a payload may
 * arrive in pieces over several reads. A finished close, a transport error or the close timer
 * leads back to Unconnected through endTransport(), which nulls m_transport, and then
 * disconnected(). State is settled before signals go out, because a receiver may call back into
 * the socket or delete it.
 */
#include "daemon_socket.h"

#include "core/log.h"
#include "core/timing.h"
#include "core/utf8_sequence.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <span>

#ifdef Q_OS_LINUX
#include <sys/random.h>
#endif

namespace {

constexpr QStringView kClass = u"DaemonSocket";
// RFC 6455, section 1.3: appended to the key to prove the server read it.
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A kept buffer grown past this for a large message is given back after it.
constexpr qsizetype kKeptCapacity = 64 * 1024;
// While a faulty peer is being left, at most this much of what it still
// sends is buffered.
constexpr qint64 kEndingReadBuffer = 64 * 1024;

void log(const QString& text)
{
    Log::line(kClass, text);
}

// The top bit of the four-bit opcode separates control frames from data frames: 0x9 (ping) has it,
// 0x2 (binary) does not.
bool isControl(quint8 opcode)
{
    return (opcode & 0x8) != 0;
}

bool isKnownOpcode(quint8 opcode)
{
    // 0x3 to 0x7 and 0xB to 0xF are reserved by the protocol, so they are refused.
    return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
}

// Codes a peer may send in a close frame (RFC 6455, section 7.4).
bool isValidCloseCode(quint16 code)
{
    // The gaps matter: 1005 and 1006 only describe a close locally and must not appear in a frame,
    // and 1015 to 2999 are refused too.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
        (code >= 3000 && code <= 4999);
}

// Copies `size` bytes from `from` to `to`, XORed with the repeated mask.
void copyMasked(char* to, const char* from, qsizetype size, const std::array<char, 4>& mask)
{
    // The four-byte mask is laid out twice so that one XOR handles eight bytes. Both operands are
    // loaded by memcpy, so the result does not depend on byte order and the buffers need no
    // alignment.
    char pattern[8];
    for (int i = 0; i < 8; ++i)
        pattern[i] = mask[size_t(i % 4)];
    quint64 wide;
    std::memcpy(&wide, pattern, 8);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 w;
        std::memcpy(&w, from + i, 8);
        w ^= wide;
        std::memcpy(to + i, &w, 8);
    }
    // Eight is a multiple of four, so the mask stays in step here: for 11 bytes, one word covers 0
    // to 7, then bytes 8, 9 and 10 take mask[0], mask[1] and mask[2].
    for (; i < size; ++i)
        to[i] = char(from[i] ^ mask[size_t(i % 4)]);
}

// Fills `words` from the system's entropy. The kernel's generator gives a
// batch for the cost of one call, where Qt's system generator draws each
// word from the processor's instruction, which takes longer than writing a
// small frame on some machines.
void fillFromSystem(std::span<quint32> words)
{
#ifdef Q_OS_LINUX
    auto* bytes = reinterpret_cast<char*>(words.data());
    size_t have = 0;
    const size_t need = words.size_bytes();
    // getrandom may be interrupted or return fewer bytes than asked, hence the running count.
    while (have < need) {
        const ssize_t got = getrandom(bytes + have, need - have, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the rest from Qt's generator
        have += size_t(got);
    }
    if (have == need)
        return;
#endif
    // Reached without a full batch, this overwrites the whole span, including the part already
    // filled.
    QRandomGenerator::system()->generate(words.begin(), words.end());
}

bool headerIs(const QByteArray& value, const char* expected)
{
    return value.compare(expected, Qt::CaseInsensitive) == 0;
}

bool hasToken(const QByteArray& list, const char* token)
{
    // Connection is a comma-separated list: "keep-alive, Upgrade" yields the items "keep-alive"
    // and "Upgrade", and the second matches "upgrade" whatever its case.
    for (const QByteArray& item : list.split(','))
        if (headerIs(item.trimmed(), token))
            return true;
    return false;
}

} // namespace

DaemonSocket::DaemonSocket(QObject* parent) : QObject(parent)
{
    // The timer bounds the wait for the peer after a close has begun. When it fires, the
    // connection is cut and the run ends as for any other disconnection.
    m_closeTimer.setSingleShot(true);
    QObject::connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        endTransport();
        finish();
    });
}

DaemonSocket::~DaemonSocket()
{
    // No signal of the transport may reach this half-destroyed object.
    if (m_transport)
        QObject::disconnect(m_transport, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------
// Opening

void DaemonSocket::open(const QUrl& url)
{
    // Ends a run still in progress, which emits disconnected() for it before the state below is
    // reset for the new one.
    abort();
    m_closeTimer.stop();
    m_url = url;
    m_expectedAccept.clear();
    m_handshakeDone = false;
    m_closeSent = false;
    m_ending = false;
    m_closeCode = kNoCode;
    m_errorString.clear();
    m_headerHave = 0;
    m_headerNeed = 2;
    m_inPayload = false;
    m_messageOpen = false;
    m_message.resize(0);
    m_state = State::Connecting;

    const bool tls = url.scheme() == u"wss";
    if (!tls && url.scheme() != u"ws") {
        // Reported once the caller has connected to the signals.
        QMetaObject::invokeMethod(
            this,
            [this, scheme = url.scheme()] {
                // By the time this runs, the caller may have aborted or opened another address;
                // the report then no longer applies. Passing this as context also drops the call
                // if the socket is destroyed first.
                if (m_state == State::Connecting && !m_transport)
                    failOpening(QStringLiteral("adresse qui n'est pas ws:// ni wss:// (%1)")
                                    .arg(Log::excerpt(scheme, 20)));
            },
            Qt::QueuedConnection);
        return;
    }

    // The TLS socket only for wss://: making one loads OpenSSL.
    QTcpSocket* transport = nullptr;
    if (tls) {
        auto* secure = new QSslSocket(this);
        QObject::connect(secure, &QSslSocket::encrypted, this,
                         &DaemonSocket::onTransportConnected);
        transport = secure;
    } else {
        transport = new QTcpSocket(this);
        QObject::connect(transport, &QTcpSocket::connected, this,
                         &DaemonSocket::onTransportConnected);
    }
    QObject::connect(transport, &QTcpSocket::readyRead, this, &DaemonSocket::onReadyRead);
    QObject::connect(transport, &QTcpSocket::disconnected, this,
                     &DaemonSocket::onTransportDisconnected);
    QObject::connect(transport, &QTcpSocket::errorOccurred, this,
                     &DaemonSocket::onTransportError);
    m_transport = transport;
    // The scheme's usual port is used when the address names none.
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket*>(transport)->connectToHostEncrypted(url.host(), port);
    else
        transport->connectToHost(url.host(), port);
}

void DaemonSocket::onTransportConnected()
{
    // Four 32-bit words make the 16 random bytes the protocol asks for, 24 characters once in
    // base64. A new key is drawn for each connection.
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray key =
        QByteArray(reinterpret_cast<const char*>(random.data()), sizeof random).toBase64();
    // Computed now and kept, so that handshakeFault() can compare it with the server's
    // Sec-WebSocket-Accept.
    m_expectedAccept = QCryptographicHash::hash(key + kAcceptGuid, QCryptographicHash::Sha1)
                           .toBase64();

    QByteArray target = m_url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toUtf8();
    const bool tls = m_url.scheme() == u"wss";
    QByteArray host = m_url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 address comes from QUrl without brackets but needs them in the header: "::1" is sent
    // as "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = m_url.port();
    // port() is -1 when the address has none. A ws address on 8080 adds ":8080"; a wss address on
    // 443 adds nothing.
    if (port >= 0 && port != (tls ? 443 : 80))
        host += ':' + QByteArray::number(port);

    const QByteArray request = "GET " + target + " HTTP/1.1\r\n"
                               "Host: " + host + "\r\n"
                               "Upgrade: websocket\r\n"
                               "Connection: Upgrade\r\n"
                               "Sec-WebSocket-Key: " + key + "\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n";
    m_transport->write(request);
}

// True once the answer has been read and accepted.
bool DaemonSocket::readHandshake()
{
    // Peeking leaves an incomplete answer in the transport, so the next readyRead sees it again
    // from its first byte. Nothing is consumed until the blank line that ends the headers is
    // found.
    const QByteArray head = m_transport->peek(kMaxHandshakeBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= kMaxHandshakeBytes)
            failOpening(QStringLiteral("réponse d'ouverture de plus de %1 octets")
                            .arg(kMaxHandshakeBytes));
        return false;
    }
    // What follows the header block stays in the transport: the first frames.
    const QByteArray block = m_transport->read(end + 4);
    const QString fault = handshakeFault(block);
    if (!fault.isEmpty()) {
        failOpening(fault);
        return false;
    }
    // Both are set before the signal, so a receiver may call sendText() straight from connected().
    m_handshakeDone = true;
    m_state = State::Open;
    Q_EMIT connected();
    return true;
}

// Why the answer does not open a WebSocket (empty when it does).
QString DaemonSocket::handshakeFault(const QByteArray& block) const
{
    const QList<QByteArray> lines = block.split('\n');
    const QByteArray status = lines.value(0).trimmed();
    // "HTTP/1.1 101" is 12 characters long, the shortest line that holds a full status code; the
    // code is then the three characters from index 9.
    if (!status.startsWith("HTTP/1.1 ") || status.size() < 12)
        return QStringLiteral("réponse d'ouverture qui n'est pas du HTTP/1.1");
    const QByteArray code = status.mid(9, 3);
    if (code != "101") {
        bool numeric = false;
        code.toInt(&numeric);
        return numeric ? QStringLiteral("le serveur a répondu HTTP %1 au lieu de 101")
                             .arg(QString::fromLatin1(code))
                       : QStringLiteral("réponse d'ouverture illisible");
    }
    bool upgrade = false;
    bool connection = false;
    bool accepted = false;
    // Starts after the status line. Splitting on the line feed leaves a carriage return at the end
    // of each line, which trimming the value removes.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Skips the blank line at the end as well as lines with no header name.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Names and the first two values compare without regard to case, but the accept value must
        // match exactly, since base64 is case-sensitive. If one of these three headers is
        // repeated, its last occurrence decides.
        if (headerIs(name, "upgrade"))
            upgrade = headerIs(value, "websocket");
        else if (headerIs(name, "connection"))
            connection = hasToken(value, "upgrade");
        else if (headerIs(name, "sec-websocket-accept"))
            accepted = value == m_expectedAccept;
        else if ((headerIs(name, "sec-websocket-extensions") ||
                  headerIs(name, "sec-websocket-protocol")) &&
                 !value.isEmpty())
            return QStringLiteral("le serveur impose une extension ou un protocole non demandé");
    }
    if (!upgrade)
        return QStringLiteral("en-tête Upgrade: websocket absent");
    if (!connection)
        return QStringLiteral("en-tête Connection: upgrade absent");
    if (!accepted)
        return QStringLiteral("Sec-WebSocket-Accept absent ou faux");
    return {};
}

void DaemonSocket::failOpening(const QString& text)
{
    log(QStringLiteral("Ouverture refusée : ") + text);
    m_errorString = text;
    endTransport();
    m_state = State::Unconnected;
    // A receiver of errorOccurred() may delete this object; the guarded pointer then reads null
    // and the second signal is skipped.
    QPointer<DaemonSocket> self(this);
    Q_EMIT errorOccurred(text);
    if (self)
        Q_EMIT disconnected();
}

// ---------------------------------------------------------------------------
// Reading

void DaemonSocket::onReadyRead()
{
    // A receiver that spins an event loop must not have the message it was
    // handed overwritten: the outer read goes on once it returns.
    if (m_reading)
        return;
    QPointer<DaemonSocket> self(this);
    m_reading = true;
    if (m_handshakeDone || readHandshake())
        readFrames();
    if (self)
        m_reading = false;
}

void DaemonSocket::readFrames()
{
    QPointer<DaemonSocket> self(this);
    // Tested again for each frame, since a receiver may have closed or aborted meanwhile. After
    // close() the state is Closing but m_ending is still false, so reading goes on until the
    // peer's own close frame arrives.
    while (m_transport && !m_ending && m_state != State::Unconnected &&
           m_state != State::Connecting) {
        if (!m_inPayload && !readHeader())
            return;
        // A frame with no payload skips the read and is complete at once.
        if (m_payloadLeft > 0) {
            // Control frames have their own buffer because they may arrive between the fragments
            // of a message. The write position is counted back from the end: with m_message
            // resized from 10 to 15 bytes and 2 still missing, the next byte goes to offset 13.
            const bool control = isControl(quint8(m_opcode));
            char* to = control ? m_control.data() + (m_controlSize - m_payloadLeft)
                               : m_message.data() + (m_message.size() - m_payloadLeft);
            const qint64 n = m_transport->read(to, m_payloadLeft);
            if (n <= 0)
                return;
            m_payloadLeft -= n;
            if (m_payloadLeft > 0)
                return;
        }
        m_inPayload = false;
        // A protocol failure in here can end the connection and emit disconnected() at once, so
        // the object may be gone when this returns.
        const bool whole = frameDone();
        if (!self)
            return;
        if (!whole)
            continue;

        // The message goes out shared (no copy) and its buffer comes back
        // for the next one unless a receiver kept it or it grew large.
        QByteArray message;
        // From here the message belongs to this call, and m_message is empty for whatever a
        // receiver triggers, such as a new open().
        message.swap(m_message);
        if (m_messageOpcode == Opcode::Text)
            Q_EMIT textMessageReceived(message);
        else
            Q_EMIT binaryMessageReceived(message);
        if (!self)
            return;
        if (m_message.isNull() && message.capacity() <= kKeptCapacity) {
            message.resize(0);
            m_message.swap(message);
        }
    }
}

// True once a whole header has been read and accepted.
bool DaemonSocket::readHeader()
{
    // m_headerHave and m_headerNeed outlive the call, so a header cut short by the network resumes
    // at the missing byte.
    while (m_headerHave < m_headerNeed) {
        const qint64 n = m_transport->read(reinterpret_cast<char*>(m_header.data()) + m_headerHave,
                                           m_headerNeed - m_headerHave);
        if (n <= 0)
            return false;
        m_headerHave += int(n);
        // The checks below run exactly once per frame, when its first two bytes are in and before
        // the extended length is known.
        if (m_headerHave != 2 || m_headerNeed != 2)
            continue;
        const quint8 first = m_header[0];
        const quint8 second = m_header[1];
        const quint8 opcode = first & 0x0F;
        const int shortLength = second & 0x7F;
        if (first & 0x70) {
            failProtocol(kProtocolError, QStringLiteral("bits réservés levés"));
            return false;
        }
        if (!isKnownOpcode(opcode)) {
            failProtocol(kProtocolError, QStringLiteral("opcode inconnu %1").arg(opcode));
            return false;
        }
        // Only the client masks its frames; the protocol has a client fail the connection on a
        // masked one.
        if (second & 0x80) {
            failProtocol(kProtocolError, QStringLiteral("trame du serveur masquée"));
            return false;
        }
        // This also keeps control frames to the short length form, so m_controlSize cannot exceed
        // 125.
        if (isControl(opcode) && (!(first & 0x80) || shortLength > 125)) {
            failProtocol(kProtocolError,
                         QStringLiteral("trame de contrôle fragmentée ou de plus de 125 octets"));
            return false;
        }
        if (opcode == quint8(Opcode::Continuation) && !m_messageOpen) {
            failProtocol(kProtocolError, QStringLiteral("continuation sans début de message"));
            return false;
        }
        if ((opcode == quint8(Opcode::Text) || opcode == quint8(Opcode::Binary)) &&
            m_messageOpen) {
            failProtocol(kProtocolError,
                         QStringLiteral("nouveau message avant la fin du précédent"));
            return false;
        }
        // A short length of 126 announces two more length bytes, 127 announces eight. Any other
        // value is the length itself, and the loop ends.
        m_headerNeed = shortLength == 126 ? 4 : shortLength == 127 ? 10 : 2;
    }

    m_fin = (m_header[0] & 0x80) != 0;
    m_opcode = Opcode(m_header[0] & 0x0F);
    quint64 length = m_header[1] & 0x7F;
    // The extended length is big-endian: bytes 0x01 0x00 give 256.
    if (m_headerNeed > 2) {
        length = 0;
        for (int i = 2; i < m_headerNeed; ++i)
            length = (length << 8) | m_header[size_t(i)];
    }
    m_headerHave = 0;
    m_headerNeed = 2;
    // The protocol requires the top bit to be clear, which also keeps the conversion to signed
    // sizes below from going negative.
    if (length >> 63) {
        failProtocol(kProtocolError, QStringLiteral("longueur de trame invalide"));
        return false;
    }
    if (isControl(quint8(m_opcode))) {
        m_controlSize = qsizetype(length);
    } else {
        // Checked before anything is buffered: an announced length never
        // allocates past the cap.
        const quint64 room = quint64(m_maxMessageBytes - m_message.size());
        if (length > room) {
            failProtocol(kTooBig, QStringLiteral("message de plus de %1 octets")
                                      .arg(m_maxMessageBytes));
            return false;
        }
        // Each fragment extends the same buffer, so the message ends up contiguous without a later
        // join.
        m_message.resize(m_message.size() + qsizetype(length));
    }
    m_payloadLeft = qint64(length);
    m_inPayload = true;
    return true;
}

// True when a whole data message is ready in m_message (its kind in
// m_messageOpcode).
bool DaemonSocket::frameDone()
{
    if (isControl(quint8(m_opcode))) {
        handleControl();
        return false;
    }
    // A continuation keeps the kind set by the first frame. For Text without FIN, Ping, then
    // Continuation with FIN, the ping is answered in between and the last frame delivers a text
    // message.
    if (m_opcode != Opcode::Continuation)
        m_messageOpcode = m_opcode;
    m_messageOpen = !m_fin;
    if (m_messageOpen)
        return false;
    // Checked on the whole message rather than on each frame, because a multi-byte character may
    // be split between two fragments.
    if (m_messageOpcode == Opcode::Text && !isValidUtf8(m_message.constData(), m_message.size())) {
        failProtocol(kInvalidText, QStringLiteral("message texte qui n'est pas de l'UTF-8"));
        return false;
    }
    return true;
}

void DaemonSocket::handleControl()
{
    if (m_opcode == Opcode::Ping) {
        // A pong carries back the ping's payload unchanged. writeFrame() drops it if a close has
        // already been sent.
        writeFrame(Opcode::Pong, m_control.data(), m_controlSize);
        return;
    }
    if (m_opcode != Opcode::Close)
        return; // a pong
    // Stays as it is when the close frame has an empty payload, and sendClose() then answers with
    // an empty one too.
    quint16 code = kNoCode;
    if (m_controlSize == 1) {
        failProtocol(kProtocolError, QStringLiteral("trame de fermeture d'un octet"));
        return;
    }
    if (m_controlSize >= 2) {
        // The code is big-endian: 0x03 0xE8 is 1000. The rest of the payload is the reason, which
        // must be UTF-8.
        code = quint16((quint8(m_control[0]) << 8) | quint8(m_control[1]));
        if (!isValidCloseCode(code)) {
            failProtocol(kProtocolError, QStringLiteral("code de fermeture invalide %1").arg(code));
            return;
        }
        if (!isValidUtf8(m_control.data() + 2, m_controlSize - 2)) {
            failProtocol(kInvalidText, QStringLiteral("raison de fermeture qui n'est pas de l'UTF-8"));
            return;
        }
    }
    // When this side closed first, the frame is the peer's reply: m_closeCode keeps the code
    // already set and nothing more is sent.
    if (!m_closeSent) {
        m_closeCode = code;
        sendClose(code); // the peer's code echoed
    }
    // Stops readFrames(), so bytes after the peer's close frame are never parsed.
    m_ending = true;
    m_state = State::Closing;
    // The server ends the TCP connection, so that it holds the TIME_WAIT
    // (RFC 6455, section 7.1.1); one that does not is cut after kCloseWait.
    // Nothing more is read meanwhile: only a little of what it still sends
    // is held.
    m_transport->setReadBufferSize(kEndingReadBuffer);
    m_closeTimer.start(Timing::scaled(kCloseWait));
}

// ---------------------------------------------------------------------------
// Writing

void DaemonSocket::sendText(QByteArrayView utf8)
{
    // Text given before the opening completes or after a close has begun is dropped, not queued.
    if (m_state == State::Open)
        writeFrame(Opcode::Text, utf8.constData(), utf8.size());
}

void DaemonSocket::writeFrame(Opcode opcode, const char* payload, qsizetype size)
{
    // Nothing may follow a close frame, so this one test silences late pongs and a second close
    // alike.
    if (!m_transport || m_closeSent)
        return;
    // From the system's entropy, as the opening key: masks drawn from a
    // seeded sequence would let anyone who saw enough of them predict the
    // next (RFC 6455, section 5.3).
    if (m_masksLeft == 0) {
        fillFromSystem(m_masks);
        m_masksLeft = m_masks.size();
    }
    // Masks are taken from the end of the batch towards its start, each used for a single frame;
    // at zero, the next frame draws a new batch.
    const quint32 random = m_masks[--m_masksLeft];
    std::array<char, 4> mask{};
    std::memcpy(mask.data(), &random, 4);

    // A payload of 300 bytes takes two length bytes: the header is 8 bytes long, its second byte
    // is 0xFE (mask bit and 126), and 0x01 0x2C follows.
    const int lengthBytes = size <= 125 ? 0 : size <= 0xFFFF ? 2 : 8;
    const qsizetype headerSize = 2 + lengthBytes + 4;
    m_out.resize(headerSize + size);
    auto* out = reinterpret_cast<quint8*>(m_out.data());
    // The FIN bit is set on each frame written here: messages go out whole, never in fragments.
    out[0] = quint8(0x80 | quint8(opcode));
    out[1] = quint8(0x80 | (lengthBytes == 0 ? size : lengthBytes == 2 ? 126 : 127));
    for (int i = 0; i < lengthBytes; ++i)
        out[2 + i] = quint8(quint64(size) >> (8 * (lengthBytes - 1 - i)));
    std::memcpy(out + 2 + lengthBytes, mask.data(), 4);
    // An empty payload may come with a null pointer, as from sendClose(); with size 0 neither copy
    // loop reads it.
    copyMasked(m_out.data() + headerSize, payload, size, mask);
    m_transport->write(m_out.constData(), m_out.size());
    if (m_out.capacity() > kKeptCapacity)
        m_out = QByteArray();
}

void DaemonSocket::sendClose(quint16 code)
{
    if (code == kNoCode) {
        writeFrame(Opcode::Close, nullptr, 0);
    } else {
        const char payload[2] = {char(code >> 8), char(code & 0xFF)};
        writeFrame(Opcode::Close, payload, 2);
    }
    // Set after the write, because writeFrame() refuses to send once this is true.
    m_closeSent = true;
}

// ---------------------------------------------------------------------------
// Closing

void DaemonSocket::close()
{
    // Before the opening completes there is no WebSocket to close politely, so the transport is
    // simply cut.
    if (m_state == State::Connecting) {
        abort();
        return;
    }
    // A second call, or one made while the connection is already ending, changes nothing.
    if (m_state != State::Open)
        return;
    m_closeCode = kNormal;
    sendClose(kNormal);
    m_state = State::Closing;
    m_closeTimer.start(Timing::scaled(kCloseWait));
}

void DaemonSocket::abort()
{
    if (m_state == State::Unconnected)
        return;
    endTransport();
    finish();
}

void DaemonSocket::failProtocol(quint16 code, const QString& reason)
{
    log(QStringLiteral("Erreur de protocole, fermeture %1 : ").arg(code) + reason);
    m_closeCode = code;
    sendClose(code);
    m_ending = true;
    m_state = State::Closing;
    // What the peer still sends is not read: only a little of it is held.
    m_transport->setReadBufferSize(kEndingReadBuffer);
    // Started before disconnectFromHost(), which may report the disconnection at once: finish()
    // then stops the timer, whereas starting it afterwards would leave it running for a run
    // already over.
    m_closeTimer.start(Timing::scaled(kCloseWait));
    // Lets the close frame just written go out before the connection ends, unlike abort(), which
    // discards pending data.
    m_transport->disconnectFromHost();
}

void DaemonSocket::onTransportError()
{
    if (m_state == State::Unconnected || !m_transport)
        return;
    // The peer ending the connection after a close is the expected end.
    const bool expected = m_closeSent || m_ending;
    // Read before endTransport(), which clears the pointer and aborts the socket.
    const QString text = m_transport->errorString();
    endTransport();
    m_state = State::Unconnected;
    m_closeTimer.stop();
    // The state is set here rather than through finish(), so that errorOccurred() comes before
    // disconnected() and a receiver of either already sees Unconnected.
    QPointer<DaemonSocket> self(this);
    if (!expected) {
        m_errorString = text;
        Q_EMIT errorOccurred(text);
    }
    if (self)
        Q_EMIT disconnected();
}

void DaemonSocket::onTransportDisconnected()
{
    endTransport();
    finish();
}

void DaemonSocket::endTransport()
{
    if (!m_transport)
        return;
    QTcpSocket* transport = m_transport;
    // Cleared and disconnected before abort(), which can itself emit signals; otherwise they would
    // re-enter this object's handlers.
    m_transport = nullptr;
    QObject::disconnect(transport, nullptr, this, nullptr);
    transport->abort();
    // Deletion waits for the event loop because this may run inside a slot called by the transport
    // itself.
    transport->deleteLater();
}

void DaemonSocket::finish()
{
    // Makes the end of a run idempotent: whichever of the timer, abort() or the transport comes
    // first emits disconnected(), and the others find nothing to do.
    if (m_state == State::Unconnected)
        return;
    m_state = State::Unconnected;
    m_closeTimer.stop();
    // Kept last, since a receiver may delete this object or open it again.
    Q_EMIT disconnected();
}

// ---------------------------------------------------------------------------

bool DaemonSocket::isValidUtf8(const char* bytes, qsizetype size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = s + size;
    while (s < end) {
        // ASCII, eight bytes at a time.
        while (end - s >= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            // The constant selects the top bit of each of the eight bytes, which is clear in
            // ASCII. One set bit hands the word to the slower steps below, and the outer loop
            // later tries whole words again.
            if (w & 0x8080808080808080ULL)
                break;
            s += 8;
        }
        // The word loop can stop exactly at the end, where reading one more byte would be out of
        // bounds.
        if (s == end)
            break;
        if (*s < 0x80) {
            ++s;
            continue;
        }
        const int length = Utf8::sequenceLength(reinterpret_cast<const char*>(s),
                                                reinterpret_cast<const char*>(end));
        // Zero means no valid sequence starts here. Passing the end as well lets a character cut
        // off by the end of the text be refused.
        if (length == 0)
            return false;
        s += length;
    }
    return true;
}
