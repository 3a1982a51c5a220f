/*
 * Takes the notification service's name on a private session bus connection and answers its calls
 * through the exported slots. A Notify call is either refused with the scripted error or recorded,
 * signalled and given the next id.
 */
#include "support/notification_test_server.h"

#include <QDBusMessage>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnectionName = QStringLiteral("notification-test-server");
} // namespace

NotificationTestServer::NotificationTestServer(QStringList capabilities)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)),
      m_capabilities(std::move(capabilities))
{
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object. The chain stops at the first failure, for instance when another service holds the
    // name.
    m_registered = m_bus.isConnected() &&
                   m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(kService);
}

NotificationTestServer::~NotificationTestServer()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnectionName);
}

uint NotificationTestServer::Notify(const QString& app_name, uint replaces_id,
                                    const QString& app_icon, const QString& summary,
                                    const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expire_timeout)
{
    if (!m_failWith.isEmpty()) {
        // The error is the reply, so the 0 returned below isn't sent. A refused call is neither
        // recorded nor given an id.
        sendErrorReply(m_failWith, QStringLiteral("refusée par le serveur de test"));
        return 0;
    }
    m_received.push_back(
        {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    Q_EMIT notified();
    // Incremented first, so ids start at 1; the notification protocol doesn't allow 0.
    return ++m_lastId;
}

QStringList NotificationTestServer::GetCapabilities()
{
    return m_capabilities;
}

QString NotificationTestServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& spec_version)
{
    vendor = QStringLiteral("QUORVAL tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("notification-test-server");
}

void NotificationTestServer::CloseNotification(uint) {}
