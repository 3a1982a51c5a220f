#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus bus, the session bus by default.

#include "core/platform/desktop_notifier.h"

#include <QDBusConnection>

class DBusNotifier : public DesktopNotifier {
public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    // Asks the service for its capabilities: fails when there is no bus or
    // no notification service on it.
    QCoro::Task<void> setUp(QString appName) override;
    QCoro::Task<void> show(DesktopNotification notification) override;

private:
    QCoro::Task<QDBusMessage> call(QString method, QVariantList arguments);

    QDBusConnection m_bus;
    QString m_appName;
    bool m_bodyMarkup = false;
};
