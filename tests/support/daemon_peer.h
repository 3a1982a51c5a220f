#pragma once
// A stand-in for the daemon on 127.0.0.1: a WebSocket server at "/ws" that
// answers requests as scripted per method, pushes events and pings, closes
// connections on command, and records every text frame it received, in
// order and verbatim (so callers can check frame order and key order).
//
// No test framework in here: the development daemon links it too.

#include "core/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QWebSocket>

#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

class QWebSocketServer;

class DaemonPeer : public QObject {
    Q_OBJECT
public:
    // What the peer does with a request of a method.
    struct Script {
        enum class Kind { Ok, Error, NoStatus, Never };
        Kind kind = Kind::Ok;
        Json result = Json::object();             // Ok: "result"; NoStatus: merged into the reply
        std::optional<QString> errorMessage = {}; // Error: "error"."message" (none: no "error")
        int delayMs = 0;                          // answer that much later
    };
    // A dynamic reply: the whole reply frame, or nullopt to send nothing.
    using Handler = std::function<std::optional<Json>(const Json& request)>;

    explicit DaemonPeer(QObject* parent = nullptr);
    ~DaemonPeer() override;

    bool listen(quint16 port = 0); // 0: any free port
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString url() const; // ws://127.0.0.1:<port>/ws

    // Scripts per method; the last script or handler given for a method is
    // the one it answers with. Unscripted methods answer ok with an empty result.
    void replyOk(const QString& method, Json result = Json::object(), int delayMs = 0);
    void replyError(const QString& method, std::optional<QString> message, int delayMs = 0);
    void replyWithoutStatus(const QString& method, Json extra = Json::object());
    void replyNever(const QString& method);
    void setHandler(const QString& method, Handler handler);
    void clearScripts();

    // Sends `reply` to the client that sent `request` (for replies held back
    // by a handler that returned nullopt). "id" is taken from the request.
    void answer(const Json& request, Json reply);
    static Json okReply(const Json& request, Json result);
    // A reply built ahead of its sending, so that a benchmark times the
    // client alone: prepareAnswer() does what answer() does but the write,
    // sendPrepared() writes it.
    struct PreparedAnswer {
        QPointer<QWebSocket> client;
        QString text;
    };
    PreparedAnswer prepareAnswer(const Json& request, Json reply);
    static void sendPrepared(const PreparedAnswer& answer);
    // An error reply; without a message it carries no "error" member.
    static Json errorReply(const Json& request, const std::optional<QString>& message);

    // To every open client.
    void pushEvent(const QString& eventType, Json payload = Json::object());
    void sendPing() { pushEvent(QStringLiteral("ping")); }
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    void closeClients();

    int openClients() const;
    int connectionsAccepted() const { return m_accepted; }

    // Every text frame received, verbatim, in arrival order, all clients.
    const QStringList& frames() const { return m_frames; }
    // The frames parsed (non-objects are kept as they parsed, or null).
    QList<Json> frameObjects() const;
    // The methods of the frames received, in order ("" when none).
    QStringList methods() const;
    // The first received frame of `method` from index `from`, if any.
    std::optional<Json> frameOf(const QString& method, int from = 0) const;
    int countOf(const QString& method) const;
    void clearFrames() { m_frames.clear(); }

Q_SIGNALS:
    void frameReceived(const QString& frame);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onText(QWebSocket* client, const QString& text);
    void sendTo(QWebSocket* client, const Json& frame, int delayMs);

    QWebSocketServer* m_server = nullptr;
    QList<QWebSocket*> m_clients;
    QHash<QString, Script> m_scripts;
    QHash<QString, Handler> m_handlers;
    // Who sent each request still unanswered (for answer()).
    struct Senders {
        std::unordered_map<std::string, QPointer<QWebSocket>> map;
        void insert(const std::string& id, QWebSocket* c) { map[id] = c; }
        void remove(const std::string& id) { map.erase(id); }
        QPointer<QWebSocket> take(const std::string& id)
        {
            auto it = map.find(id);
            if (it == map.end())
                return nullptr;
            auto c = it->second;
            map.erase(it);
            return c;
        }
    } m_senders;
    QStringList m_frames;
    int m_accepted = 0;
};

// A listener that accepts TCP connections and never says a word: for an
// opening handshake (or an HTTP answer) that never comes.
class SilentListener : public QTcpServer {
    Q_OBJECT
public:
    explicit SilentListener(QObject* parent = nullptr);
    bool listen(quint16 port = 0);
    int accepted() const { return m_accepted; }

private:
    int m_accepted = 0;
};
