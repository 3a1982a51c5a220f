#include "rest_call.h"

#include "core/request_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

QCoro::Task<RestReply> RestCall::send(QNetworkAccessManager& network, const QNetworkRequest& request,
                                      const QByteArray& verb, const QByteArray& body,
                                      std::chrono::milliseconds timeout)
{
    const QString host = request.url().host();
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeout);

    co_await reply;
    timer.stop();

    if (timedOut)
        throw RequestError::timeout(QStringLiteral("Pas de réponse de %1 après %2 ms")
                                        .arg(host)
                                        .arg(timeout.count()));

    RestReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.status == 0)
        throw RequestError::transport(reply->errorString());

    const QByteArray raw = reply->readAll();
    try {
        out.body = Json::parse(raw.constData(), raw.constData() + raw.size());
        out.isJson = true;
    } catch (const std::exception&) {
        out.body = nullptr;
    }
    co_return out;
}
