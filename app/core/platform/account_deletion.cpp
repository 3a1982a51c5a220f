/*
 * Sends one POST that deletes the account and turns the answer into a plain return or a
 * RequestError. The address comes from the build configuration unless setEndpoint() has stored
 * another in a static that endpoint() reads back. deleteAccount() looks for the most specific
 * error text in the answer before falling back to the HTTP status.
 */
#include "account_deletion.h"

#include "core/build_config.h"
#include "core/json.h"
#include "core/platform/rest_call.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <memory>

namespace {

QUrl& overriddenEndpoint()
{
    static QUrl url;
    return url;
}

} // namespace

QUrl AccountDeletion::endpoint()
{
    const QUrl& set = overriddenEndpoint();
    // Empty covers both an address never set and one cleared through setEndpoint().
    return set.isEmpty() ? QUrl(QString::fromUtf8(BuildConfig::functionsUrl)) : set;
}

void AccountDeletion::setEndpoint(const QUrl& url)
{
    overriddenEndpoint() = url;
}

QCoro::Task<> AccountDeletion::deleteAccount(const QString& idTokenArg)
{
    // The parameter is a reference; this copy lives in the coroutine's frame and stays valid
    // across a suspension.
    const QString idToken = idTokenArg;
    QUrl url = endpoint();
    QString path = url.path();
    // A path of "/api//" becomes "/api", then "/api/deleteAccount"; an empty path gives
    // "/deleteAccount".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/deleteAccount"));

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + idToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The account is gone once the function has answered: never send it twice.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    auto network = std::make_unique<QNetworkAccessManager>();
    const RestCall::Timeouts timeouts{Timing::forReadiness(kConnectTimeout),
                                      Timing::forReadiness(kResponseTimeout)};
    const HttpAnswer answer = co_await RestCall::exchange(*network, request, QByteArrayLiteral("POST"),
                                                          QByteArrayLiteral("{}"), timeouts);
    // A redirect, not being followed, ends up in the error handling below like other statuses.
    if (answer.status == 200)
        co_return;

    Json body;
    try {
        body = JsonUtil::parse(answer.body);
    } catch (const JsonUtil::ParseError&) {
        throw RequestError::general(
            QStringLiteral("Réponse illisible du service (HTTP %1)").arg(answer.status));
    }
    if (!body.is_object())
        throw RequestError::general(
            QStringLiteral("Réponse illisible du service (HTTP %1)").arg(answer.status));
    // An empty error string matches neither branch and falls through to the bare status.
    const auto error = body.find("error");
    if (error != body.end() && error->is_string() && !error->get<std::string>().empty())
        throw RequestError::general(QString::fromStdString(error->get<std::string>()));
    if (error != body.end() && error->is_object()) {
        // Some functions frameworks answer {"error": {"message": ...}}.
        const QString message = JsonUtil::textOr(*error, "message");
        if (!message.isEmpty())
            throw RequestError::general(message);
    }
    throw RequestError::general(QStringLiteral("Erreur %1").arg(answer.status));
}
