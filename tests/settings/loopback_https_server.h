#pragma once
// A loopback HTTPS/1.1 server for the account deletion: a throwaway
// certificate for 127.0.0.1 made with openssl for the run, which the test
// trusts explicitly (trustCertificate() adds it to the default TLS
// configuration's authorities; verification stays on). It answers every
// request with one scripted response, or stays silent, and keeps what it
// received (request line, headers, body).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QUrl>

class QSslSocket;

class LoopbackHttpsServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray line; // "POST /deleteAccount"
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LoopbackHttpsServer();
    ~LoopbackHttpsServer() override;

    bool ok() const { return m_server.isListening(); }
    QString error() const { return m_error; }
    QUrl url() const;
    const QSslCertificate& certificate() const { return m_certificate; }
    // Makes every TLS client created from now on accept this certificate.
    void trustCertificate() const;

    void respond(int status, const QByteArray& body);
    void staySilent() { m_silent = true; }
    const QList<Request>& requests() const { return m_requests; }

private:
    void onReadyRead(QSslSocket* socket);

    QSslServer m_server;
    QSslCertificate m_certificate;
    QString m_error;
    bool m_silent = false;
    int m_status = 200;
    QByteArray m_body = "{}";
    QList<Request> m_requests;
    QList<QSslSocket*> m_sockets;
};
