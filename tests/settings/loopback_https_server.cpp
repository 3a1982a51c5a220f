/*
 * Prepares certificate, key and TLS settings in the constructor, then listens; a failure on the
 * way fills m_error and leaves the server not listening. Each accepted socket collects its bytes
 * in a dynamic property until onReadyRead() has a full request, which is recorded and answered
 * once before the connection closes. Tests script the answer with respond() or staySilent()
 * beforehand.
 */
#include "loopback_https_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

LoopbackHttpsServer::LoopbackHttpsServer()
{
    // Removed with its files when the constructor returns, so certificate and key are read into
    // memory before that.
    QTemporaryDir dir;
    QProcess openssl;
    // "-nodes" leaves the key without a passphrase, so QSslKey can read it as is. The
    // subjectAltName carries the address that clients compare with the URL's host.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                   dir.filePath("cert.pem")});
    // Also false when openssl could not be started; the limit is two minutes.
    if (!openssl.waitForFinished(120000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return;
    }
    QFile certFile(dir.filePath("cert.pem"));
    QFile keyFile(dir.filePath("key.pem"));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("certificate files unreadable");
        return;
    }
    m_certificate = QSslCertificate(certFile.readAll());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* next = m_server.nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(next);
            // Taken over from m_server, the sockets live as long as this object, which keeps the
            // pointers in m_sockets valid.
            socket->setParent(this);
            m_sockets << socket;
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        }
    });
    // Port 0 lets the system pick a free one; url() reads it back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        m_error = m_server.errorString();
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    for (QSslSocket* s : m_sockets)
        s->abort();
}

QUrl LoopbackHttpsServer::url() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LoopbackHttpsServer::trustCertificate() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(m_certificate);
    QSslConfiguration::setDefaultConfiguration(tls);
}

void LoopbackHttpsServer::respond(int status, const QByteArray& body)
{
    m_silent = false;
    m_status = status;
    m_body = body;
}

void LoopbackHttpsServer::onReadyRead(QSslSocket* socket)
{
    // This request is already recorded; later bytes are read and dropped so that it is not counted
    // twice.
    if (socket->property("seen").toBool()) {
        socket->readAll();
        return;
    }
    // A request may arrive in pieces, so parsing restarts from everything received so far.
    const QByteArray data = socket->property("data").toByteArray() + socket->readAll();
    socket->setProperty("data", data);
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // "POST /deleteAccount HTTP/1.1" becomes "POST /deleteAccount".
    request.line = lines.value(0).trimmed().split(' ').mid(0, 2).join(' ');
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.insert(name, value);
        if (name == "content-length")
            length = value.toLongLong();
    }
    // With the blank line found at 120 and a length of 15, the request is complete at 139 bytes.
    // Without a length header, the body counts as empty.
    if (data.size() < end + 4 + length)
        return;
    request.body = data.mid(end + 4, length);
    socket->setProperty("seen", true);
    m_requests << request;
    // The request is kept but the connection stays open, so the client waits.
    if (m_silent)
        return;
    const QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n"
                                "Content-Type: application/json\r\n"
                                "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n"
                                "Connection: close\r\n\r\n" + m_body;
    socket->write(response);
    // Closes after the pending response bytes have been written.
    socket->disconnectFromHost();
}
