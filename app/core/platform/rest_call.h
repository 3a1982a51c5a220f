#pragma once
// One HTTP exchange with a REST service (identity, documents): the status
// and the parsed JSON body. Transport failures and time-outs throw
// RequestError (transport, timeout); HTTP error statuses come back as replies
// for the caller to read, since each service words its errors its own way.

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <chrono>

class QNetworkAccessManager;

struct RestReply {
    int status = 0;
    bool isJson = false; // false: the body was not JSON (body is null then)
    Json body;
};

namespace RestCall {

// The arguments are read before the first suspension only.
QCoro::Task<RestReply> send(QNetworkAccessManager& network, const QNetworkRequest& request,
                            const QByteArray& verb, const QByteArray& body,
                            std::chrono::milliseconds timeout);

} // namespace RestCall
