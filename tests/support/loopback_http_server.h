#pragma once
// A loopback HTTP/1.1 server: answers every request with one scripted
// response, or accepts connections and stays silent. It records the request
// lines it received ("GET /version"). The tests use it as the update
// endpoint, and so does the development daemon. Free of QtTest.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    // Listens on 127.0.0.1:`port` (0: any free port).
    explicit LoopbackHttpServer(quint16 port = 0, QObject* parent = nullptr);
    bool isListening() const { return m_server.isListening(); }
    ~LoopbackHttpServer() override;

    // The base address, http://127.0.0.1:<port>.
    QUrl url() const;

    void respond(int status, const QByteArray& body,
                 const QByteArray& contentType = "application/json");
    // Accept connections, read the requests and never answer.
    void staySilent();

    const QStringList& requestLines() const { return m_requestLines; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer m_server;
    bool m_silent = false;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    QStringList m_requestLines;
    QList<QTcpSocket*> m_sockets;
};
