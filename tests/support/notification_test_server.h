#pragma once
// A stand-in for the desktop's notification service: it owns
// org.freedesktop.Notifications on the session bus, through a connection of
// its own (so calls really cross the bus), and records every Notify call.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class NotificationTestServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // Registers on the session bus; check isRegistered().
    explicit NotificationTestServer(QStringList capabilities = {QStringLiteral("body")});
    ~NotificationTestServer() override;

    bool isRegistered() const { return m_registered; }
    const QVector<Received>& received() const { return m_received; }
    // When set, Notify answers with this D-Bus error name.
    void failNotifyWith(const QString& errorName) { m_failWith = errorName; }

public Q_SLOTS:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);
    void CloseNotification(uint id);

Q_SIGNALS:
    void notified();

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QVector<Received> m_received;
    QString m_failWith;
    bool m_registered = false;
    uint m_lastId = 0;
};
