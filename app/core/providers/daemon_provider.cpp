#include "daemon_provider.h"

#include "core/request_error.h"

DaemonProvider::DaemonProvider(QObject* parent) : QObject(parent) {}

DaemonProvider::~DaemonProvider() = default;

QCoro::Task<Json> DaemonProvider::sendMcpRequest(const QString& method, Json params,
                                                 std::chrono::milliseconds timeout)
{
    Q_UNUSED(method);
    Q_UNUSED(params);
    Q_UNUSED(timeout);
    throw RequestError::general(QStringLiteral("Daemon non connecté"));
    co_return Json();
}
