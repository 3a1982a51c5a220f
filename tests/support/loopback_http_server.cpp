/*
 * Serves one request per connection from the event loop. Each socket carries its own progress in
 * two dynamic properties, "head" for the bytes so far and "seen" once the blank line has come; the
 * scripted response is shared and is read at the moment of answering, so respond and staySilent
 * affect the requests completed after them.
 */
#include "support/loopback_http_server.h"

#include <QHash>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(quint16 port, QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, port);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (QTcpSocket* s : m_sockets)
        s->abort();
}

QUrl LoopbackHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LoopbackHttpServer::respond(int status, const QByteArray& body, const QByteArray& contentType)
{
    m_silent = false;
    m_status = status;
    m_body = body;
    m_contentType = contentType;
}

void LoopbackHttpServer::staySilent()
{
    m_silent = true;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_sockets << socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Gone once the client has closed: a long run makes one per request.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sockets.removeOne(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    // One request per connection, read up to its blank line; a body that
    // follows is read and ignored.
    if (socket->property("seen").toBool()) {
        socket->readAll();
        return;
    }
    // A head may come in several reads, so the earlier part is put in front and the whole searched
    // again.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("seen", true);
    // Keeps method and target without the protocol: "GET /version HTTP/1.1" becomes "GET
    // /version". Recorded before the silence check, so unanswered requests are listed too.
    m_requestLines << QString::fromLatin1(head.left(head.indexOf("\r\n"))).section(QLatin1Char(' '), 0, 1);
    if (m_silent)
        return;
    static const QHash<int, QByteArray> reasons{{200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}};
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + ' '
        + reasons.value(m_status, "Status") + "\r\n"
        + "Content-Type: " + m_contentType + "\r\n"
        + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n"
        + "Connection: close\r\n\r\n" + m_body;
    socket->write(response);
    // Closes once the pending bytes are written; abort() here would drop them.
    socket->disconnectFromHost();
}
