#pragma once
// One HTTP exchange with an outside service (identity, documents, the update
// endpoint). The body is read whole, up to JsonLimits::kMaxMessageBytes.
// Transport failures, a body over that size and time-outs throw
// RequestError (transport, timeout); HTTP error statuses come back as
// answers for the caller to read, since each service words its errors its
// own way.

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <chrono>

class QNetworkAccessManager;

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

struct RestReply {
    int status = 0;
    bool isJson = false; // false: the body was not JSON, or too deeply nested (body is null then)
    Json body;
};

namespace RestCall {

struct Timeouts {
    std::chrono::milliseconds connect;  // until the request has been written
    std::chrono::milliseconds response; // from then on, until the answer is complete
};

// The arguments are read before the first suspension only.
QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager& network, const QNetworkRequest& request,
                                 const QByteArray& verb, const QByteArray& body, Timeouts timeouts);

// An exchange whose body is parsed as JSON; `timeout` bounds each of its
// two phases.
QCoro::Task<RestReply> send(QNetworkAccessManager& network, const QNetworkRequest& request,
                            const QByteArray& verb, const QByteArray& body,
                            std::chrono::milliseconds timeout);

} // namespace RestCall
