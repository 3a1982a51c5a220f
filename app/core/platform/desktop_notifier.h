#pragma once
// The platform's desktop notifier, as NotificationService uses it. On Linux
// it is the freedesktop notification service on the session bus
// (DBusNotifier); tests may hand NotificationService another one.

#include <QCoroTask>
#include <QString>
#include <stdexcept>

struct DesktopNotification {
    QString id; // a fresh random identifier (version 4 UUID)
    QString title;
    QString body; // plain text
    bool silent = false;
};

class NotifierError : public std::runtime_error {
public:
    explicit NotifierError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Both throw NotifierError when the platform refuses.
    virtual QCoro::Task<void> setUp(QString appName) = 0;
    virtual QCoro::Task<void> show(DesktopNotification notification) = 0;
};
