/*
 * Plays the server side of a WebSocket conversation on the loopback address, with answers scripted
 * per method. Each incoming text frame is recorded, parsed and matched to a handler or a script,
 * whose reply goes back at once or after a delay. The socket behind each request id is remembered
 * until a reply is sent or scheduled, so a test can also answer by hand later. The recorded frames
 * can be searched afterwards. A second, plain TCP listener accepts connections and says nothing.
 */
#include "support/daemon_peer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

DaemonPeer::DaemonPeer(QObject* parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("daemon-peer"), QWebSocketServer::NonSecureMode, this))
{
    QObject::connect(m_server, &QWebSocketServer::newConnection, this, &DaemonPeer::onNewConnection);
}

DaemonPeer::~DaemonPeer()
{
    for (QWebSocket* c : std::as_const(m_clients))
        c->abort();
}

// Port 0 lets the system choose a free port, which port() then reports.
bool DaemonPeer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 DaemonPeer::port() const
{
    return m_server->serverPort();
}

// Meaningful only after listen() has succeeded. The path must match the one onNewConnection()
// accepts.
QString DaemonPeer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(port());
}

// Applies to every later request of the method until replaced or cleared. The handler is removed
// because onText() looks at handlers first and would never reach the script.
void DaemonPeer::replyOk(const QString& method, Json result, int delayMs)
{
    m_scripts.insert(method, Script{Script::Kind::Ok, std::move(result), std::nullopt, delayMs});
    m_handlers.remove(method);
}

// Without a message the reply has status "error" but no "error" member at all.
void DaemonPeer::replyError(const QString& method, std::optional<QString> message, int delayMs)
{
    m_scripts.insert(method, Script{Script::Kind::Error, Json::object(), std::move(message), delayMs});
    m_handlers.remove(method);
}

// The members of extra are copied into the top level of the reply beside the id, not under
// "result".
void DaemonPeer::replyWithoutStatus(const QString& method, Json extra)
{
    m_scripts.insert(method, Script{Script::Kind::NoStatus, std::move(extra), std::nullopt, 0});
    m_handlers.remove(method);
}

void DaemonPeer::replyNever(const QString& method)
{
    m_scripts.insert(method, Script{Script::Kind::Never});
    m_handlers.remove(method);
}

void DaemonPeer::setHandler(const QString& method, Handler handler)
{
    m_handlers.insert(method, std::move(handler));
    m_scripts.remove(method);
}

void DaemonPeer::clearScripts()
{
    m_scripts.clear();
    m_handlers.clear();
}

Json DaemonPeer::okReply(const Json& request, Json result)
{
    return Json{{"id", request.value("id", Json())}, {"status", "ok"}, {"result", std::move(result)}};
}

Json DaemonPeer::errorReply(const Json& request, const std::optional<QString>& message)
{
    Json reply{{"id", request.value("id", Json())}, {"status", "error"}};
    if (message)
        reply["error"] = Json{{"message", toStd(*message)}};
    return reply;
}

void DaemonPeer::onNewConnection()
{
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        // Counted before the path check, so refused connections are included here but not in
        // openClients().
        ++m_accepted;
        if (client->requestUrl().path() != QLatin1String("/ws")) {
            client->close(QWebSocketProtocol::CloseCodePolicyViolated);
            client->deleteLater();
            continue;
        }
        m_clients.append(client);
        QObject::connect(client, &QWebSocket::textMessageReceived, this,
                         [this, client](const QString& text) { onText(client, text); });
        QObject::connect(client, &QWebSocket::disconnected, this, [this, client] {
            // Removed before the signal, so its receivers already see the lower openClients(). The
            // socket is still emitting, hence deleteLater().
            m_clients.removeAll(client);
            client->deleteLater();
            Q_EMIT clientDisconnected();
        });
        Q_EMIT clientConnected();
    }
}

void DaemonPeer::onText(QWebSocket* client, const QString& text)
{
    // Recorded before parsing, so malformed frames and those that get no reply show up in the
    // history too.
    m_frames.append(text);
    Q_EMIT frameReceived(text);

    Json request;
    try {
        request = JsonUtil::parse(text);
    } catch (const std::exception&) {
        return;
    }
    if (!request.is_object() || !request.contains("id") || !request["id"].is_string())
        return; // identification, or not a request
    const QString method = JsonUtil::textOr(request, "method");
    if (method == QLatin1String("pong"))
        return;
    // Stored before the handler runs: if that returns nothing, or the script is Never, answer()
    // can still find the socket by id.
    m_senders.insert(request["id"].get<std::string>(), client);

    if (auto h = m_handlers.constFind(method); h != m_handlers.cend()) {
        if (auto reply = (*h)(request)) {
            // Filled in only when absent, so a handler can reply under a different id on purpose.
            if (!reply->contains("id"))
                (*reply)["id"] = request["id"];
            sendTo(client, *reply, 0);
        }
        return;
    }

    const Script script = m_scripts.value(method, Script{});
    Json reply{{"id", request["id"]}};
    switch (script.kind) {
    case Script::Kind::Never:
        return;
    case Script::Kind::Ok:
        reply["status"] = "ok";
        reply["result"] = script.result;
        break;
    case Script::Kind::Error:
        reply = errorReply(request, script.errorMessage);
        break;
    case Script::Kind::NoStatus:
        for (auto it = script.result.begin(); it != script.result.end(); ++it)
            reply[it.key()] = it.value();
        break;
    }
    sendTo(client, reply, script.delayMs);
}

void DaemonPeer::answer(const Json& request, Json reply)
{
    sendPrepared(prepareAnswer(request, std::move(reply)));
}

// Taking the sender out means a request can be answered once; a second call, or an unknown id,
// yields a null client and empty text. The request's id replaces any id in the reply. Serialising
// here leaves only the send itself to sendPrepared().
DaemonPeer::PreparedAnswer DaemonPeer::prepareAnswer(const Json& request, Json reply)
{
    const Json id = request.value("id", Json());
    reply["id"] = id;
    const QPointer<QWebSocket> client = id.is_string() ? m_senders.take(id.get<std::string>()) : nullptr;
    return {client, client ? JsonUtil::dump(reply) : QString()};
}

void DaemonPeer::sendPrepared(const PreparedAnswer& answer)
{
    if (answer.client)
        answer.client->sendTextMessage(answer.text);
}

void DaemonPeer::sendTo(QWebSocket* client, const Json& frame, int delayMs)
{
    // Forgotten as soon as the reply is scheduled, so answer() cannot send a second one during the
    // delay.
    if (auto id = frame.find("id"); id != frame.end() && id->is_string())
        m_senders.remove(id->get<std::string>());
    const QString text = JsonUtil::dump(frame);
    if (delayMs <= 0) {
        client->sendTextMessage(text);
        return;
    }
    // The socket may be deleted before the timer fires; the guarded pointer is then null and the
    // reply is dropped.
    QPointer<QWebSocket> target(client);
    QTimer::singleShot(delayMs, this, [target, text] {
        if (target)
            target->sendTextMessage(text);
    });
}

void DaemonPeer::pushEvent(const QString& eventType, Json payload)
{
    sendText(JsonUtil::dump(Json{{"event_type", eventType.toStdString()}, {"payload", std::move(payload)}}));
}

void DaemonPeer::sendText(const QString& text)
{
    for (QWebSocket* c : std::as_const(m_clients))
        c->sendTextMessage(text);
}

void DaemonPeer::sendBinary(const QByteArray& bytes)
{
    for (QWebSocket* c : std::as_const(m_clients))
        c->sendBinaryMessage(bytes);
}

void DaemonPeer::closeClients()
{
    // Iterates over a copy, because the disconnected handler removes entries from m_clients.
    const auto clients = m_clients;
    for (QWebSocket* c : clients)
        c->close();
}

int DaemonPeer::openClients() const
{
    return int(m_clients.size());
}

QList<Json> DaemonPeer::frameObjects() const
{
    QList<Json> out;
    for (const QString& f : m_frames) {
        try {
            out.append(Json::parse(f.toStdString()));
        } catch (const std::exception&) {
            // A null placeholder keeps positions aligned with the received frames, which the start
            // index of frameOf() relies on.
            out.append(Json());
        }
    }
    return out;
}

QStringList DaemonPeer::methods() const
{
    QStringList out;
    for (const Json& f : frameObjects())
        out.append(JsonUtil::textOr(f, "method"));
    return out;
}

// Finds the first match at or after from, counted over all recorded frames: with 2, the first two
// are skipped.
std::optional<Json> DaemonPeer::frameOf(const QString& method, int from) const
{
    const QList<Json> all = frameObjects();
    for (int i = from; i < all.size(); ++i) {
        if (JsonUtil::textOr(all[i], "method") == method)
            return all[i];
    }
    return std::nullopt;
}

int DaemonPeer::countOf(const QString& method) const
{
    return int(methods().count(method));
}

SilentListener::SilentListener(QObject* parent) : QTcpServer(parent)
{
    QObject::connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = nextPendingConnection()) {
            ++m_accepted;
            s->setParent(this); // kept open, never answered
        }
    });
}

// Hides the base class function of the same name to bind to loopback only.
bool SilentListener::listen(quint16 port)
{
    return QTcpServer::listen(QHostAddress::LocalHost, port);
}
