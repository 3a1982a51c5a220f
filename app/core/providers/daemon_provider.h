#pragma once
// The daemon link: the application's only road to the backend daemon.
// (Skeleton: the connection and message layers are being built.)

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>

class DaemonProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
public:
    explicit DaemonProvider(QObject* parent = nullptr);
    ~DaemonProvider() override;

    bool isConnected() const { return m_connected; }

    QCoro::Task<Json> sendMcpRequest(const QString& method, Json params,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(60));

Q_SIGNALS:
    void changed();

private:
    bool m_connected = false;
};
