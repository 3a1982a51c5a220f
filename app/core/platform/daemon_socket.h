#pragma once
// The client side of a WebSocket (RFC 6455) for the daemon link, over a
// QTcpSocket for ws:// and a QSslSocket for wss://.
//
// Our own rather than QWebSocket: QWebSocket takes the default TLS
// configuration at construction, which loads OpenSSL and Qt's TLS backend
// (about 4 MiB resident) even for a ws:// address; and it hands each text
// message over as UTF-16, which the link turned back into UTF-8 to parse.
// Here TLS is made only for wss:// (verification on, errors never
// ignored), and text messages arrive as their UTF-8 bytes.
//
// Every open() ends with one disconnected(), preceded by errorOccurred()
// when the opening or the transport failed. A protocol fault of the peer
// (masked frame, reserved bits, unknown opcode, bad control frame, stray
// continuation, text that is not UTF-8, a message over the cap) sends the
// close code RFC 6455 gives it, is logged in one line, and ends the
// connection without errorOccurred(), as a close does.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <array>
#include <chrono>

class QTcpSocket;

class DaemonSocket : public QObject {
    Q_OBJECT
public:
    enum class State { Unconnected, Connecting, Open, Closing };

    // Close codes of RFC 6455, section 7.4.1.
    enum CloseCode : quint16 {
        kNormal = 1000,
        kProtocolError = 1002,
        kNoCode = 1005, // a close frame without a code (never sent)
        kInvalidText = 1007,
        kTooBig = 1009,
    };

    // The answer to the opening request, status line and headers, may not
    // be longer than this: a peer that sends more is refused unread.
    static constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;
    // After a close frame, sent or received, how long the server has to
    // answer it and end the TCP connection before the client cuts it.
    static constexpr std::chrono::milliseconds kCloseWait{2000};

    explicit DaemonSocket(QObject* parent = nullptr);
    ~DaemonSocket() override;

    // The largest message (all its fragments) and frame accepted; a larger
    // one closes the connection with 1009.
    void setMaxMessageBytes(qsizetype max) { m_maxMessageBytes = max; }
    qsizetype maxMessageBytes() const { return m_maxMessageBytes; }

    // ws://host[:port]/path?query or wss://...
    void open(const QUrl& url);
    // A close frame 1000, then the end of the connection once the server
    // has answered it and closed its end (or after kCloseWait).
    void close();
    // Ends the connection at once, sending nothing.
    void abort();

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    QString errorString() const { return m_errorString; }
    // The code of the close frame that ended the connection, sent or
    // received (kNoCode when none was exchanged).
    quint16 closeCode() const { return m_closeCode; }

    // One text frame; dropped unless open.
    void sendText(QByteArrayView utf8);

    // Whether `bytes` is UTF-8 as RFC 3629 defines it (no overlong forms,
    // no surrogates, nothing past U+10FFFF).
    static bool isValidUtf8(const char* bytes, qsizetype size);

Q_SIGNALS:
    void connected();
    void disconnected();
    void errorOccurred(const QString& text);
    void textMessageReceived(const QByteArray& utf8);
    void binaryMessageReceived(const QByteArray& bytes);

private:
    enum class Opcode : quint8 {
        Continuation = 0x0,
        Text = 0x1,
        Binary = 0x2,
        Close = 0x8,
        Ping = 0x9,
        Pong = 0xA,
    };

    void onTransportConnected();
    void onReadyRead();
    void onTransportDisconnected();
    void onTransportError();

    bool readHandshake();
    QString handshakeFault(const QByteArray& block) const;
    void readFrames();
    bool readHeader();
    bool frameDone();
    void handleControl();

    void writeFrame(Opcode opcode, const char* payload, qsizetype size);
    void sendClose(quint16 code);
    void failProtocol(quint16 code, const QString& reason);
    void failOpening(const QString& text);
    void endTransport();
    void finish();

    State m_state = State::Unconnected;
    QPointer<QTcpSocket> m_transport;
    QUrl m_url;
    QByteArray m_expectedAccept;
    bool m_handshakeDone = false;
    bool m_closeSent = false;
    bool m_ending = false; // a close frame came or the peer erred: nothing more is read
    bool m_reading = false;
    quint16 m_closeCode = kNoCode;
    QString m_errorString;
    qsizetype m_maxMessageBytes = 64 * 1024 * 1024;
    QTimer m_closeTimer;

    // The frame being read: its header, then its payload straight from the
    // transport into the message (data) or the control buffer.
    std::array<quint8, 10> m_header{};
    int m_headerHave = 0;
    int m_headerNeed = 2;
    bool m_inPayload = false;
    bool m_fin = false;
    Opcode m_opcode = Opcode::Text;
    qint64 m_payloadLeft = 0;
    qsizetype m_controlSize = 0;
    std::array<char, 125> m_control{};

    // The message being assembled (fragments appended); kept between
    // messages so that small ones allocate nothing.
    QByteArray m_message;
    bool m_messageOpen = false; // a fragmented message awaits its continuations
    Opcode m_messageOpcode = Opcode::Text;

    // The frame being written, header and masked payload, kept likewise.
    QByteArray m_out;
    // The masks of the next frames, drawn a batch at a time.
    std::array<quint32, 64> m_masks{};
    size_t m_masksLeft = 0;
};
