/*
 * Turns one network request into an awaitable answer under two deadlines. Handlers on the reply
 * complete `sent` and `finished`, which exchange awaits in that order; it then sorts the outcome
 * into an exception or an answer with its HTTP status. send builds on it and adds JSON parsing,
 * where a body that does not parse is a result and not an error.
 */
#include "rest_call.h"

#include "core/completion.h"
#include "core/request_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

QCoro::Task<HttpAnswer> RestCall::exchange(QNetworkAccessManager& network,
                                           const QNetworkRequest& request, const QByteArray& verb,
                                           const QByteArray& body, Timeouts timeouts)
{
    const QString host = request.url().host();
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    // The handlers are cut off before the deferred deletion, so that a reply outliving this frame
    // no longer calls them; deleteLater, because one of the reply's signals may still be running.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
        QObject::disconnect(r, nullptr, nullptr, nullptr);
        r->deleteLater();
    });

    Completion<> sent;
    Completion<> finished;
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::requestSent, reply,
                     [sent]() mutable { sent.complete(); });
    // A refused connection finishes without requestSent; completing `sent` here ends the first
    // wait at once instead of after the whole connect time-out.
    QObject::connect(reply, &QNetworkReply::finished, reply, [sent, finished]() mutable {
        sent.complete();
        finished.complete();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [tooLarge, reply](qint64 received, qint64 total) {
                         // total is -1 when the size is not announced, and then received alone
                         // decides. abort() makes the reply finish, which ends the wait below.
                         if (received > JsonLimits::kMaxMessageBytes ||
                             total > JsonLimits::kMaxMessageBytes) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });

    const bool wasSent = co_await sent.waitFor(timeouts.connect);
    bool done = wasSent;
    if (wasSent)
        done = co_await finished.waitFor(timeouts.response);
    if (!done) {
        reply->abort();
        const auto waited = wasSent ? timeouts.response : timeouts.connect;
        throw RequestError::timeout(
            QStringLiteral("Pas de réponse de %1 après %2 ms").arg(host).arg(waited.count()));
    }

    HttpAnswer answer;
    answer.body = *tooLarge ? QByteArray() : reply->readAll();
    if (*tooLarge || answer.body.size() > JsonLimits::kMaxMessageBytes)
        throw RequestError::transport(
            QStringLiteral("Réponse de %1 trop volumineuse (plus de %2 octets)")
                .arg(host)
                .arg(JsonLimits::kMaxMessageBytes));
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status means that no HTTP answer came, as with a refused connection; a 404 keeps its
    // status and is returned.
    if (answer.status == 0)
        throw RequestError::transport(reply->errorString());
    co_return answer;
}

QCoro::Task<RestReply> RestCall::send(QNetworkAccessManager& network,
                                      const QNetworkRequest& request, const QByteArray& verb,
                                      const QByteArray& body, std::chrono::milliseconds timeout)
{
    // A timeout of 5000 ms allows 5000 ms for each phase, so about 10000 ms in all.
    const HttpAnswer answer = co_await exchange(network, request, verb, body, {timeout, timeout});
    RestReply out;
    out.status = answer.status;
    try {
        out.body = JsonUtil::parse(answer.body);
        out.isJson = true;
    } catch (const JsonUtil::ParseError&) {
        out.body = nullptr;
    }
    co_return out;
}
