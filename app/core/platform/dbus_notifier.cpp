#include "dbus_notifier.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// How long a call to the notification service may take. A transport bound,
// not a behaviour of the application, so it is not scaled in tests.
constexpr int kCallTimeoutMs = 10'000;
} // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus) : m_bus(std::move(bus)) {}

QCoro::Task<QDBusMessage> DBusNotifier::call(QString method, QVariantList arguments)
{
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().message();
        throw NotifierError(why.isEmpty() ? QStringLiteral("pas de bus de session D-Bus") : why);
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    const QDBusPendingCall pending = m_bus.asyncCall(message, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw NotifierError(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    co_return reply;
}

QCoro::Task<void> DBusNotifier::setUp(QString appName)
{
    const QDBusMessage reply = co_await call(QStringLiteral("GetCapabilities"), {});
    const QStringList capabilities =
        reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
    m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    m_appName = appName;
}

QCoro::Task<void> DBusNotifier::show(DesktopNotification notification)
{
    // A service that reads markup in bodies would take "<" and "&" of a
    // plain text for markup, and may drop the notification.
    const QString body = m_bodyMarkup ? notification.body.toHtmlEscaped() : notification.body;
    QVariantMap hints;
    if (notification.silent)
        hints.insert(QStringLiteral("suppress-sound"), true);
    QVariantList arguments;
    arguments << m_appName << QVariant::fromValue(quint32(0)) << QString() << notification.title
              << body << QStringList() << hints << qint32(-1);
    co_await call(QStringLiteral("Notify"), std::move(arguments));
}
