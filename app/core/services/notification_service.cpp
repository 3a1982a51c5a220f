/*
 * Shows desktop notifications through one shared, replaceable DesktopNotifier. The public calls
 * prepare a title and body and hand them to _show, which drops them unless init() has succeeded
 * and the window is unfocused. A NotifierError is caught and logged, not passed on.
 */
#include "notification_service.h"

#include "core/log.h"
#include "core/platform/dbus_notifier.h"

#include <QTextBoundaryFinder>
#include <QUuid>

namespace {
const QString kAppName = QStringLiteral("QUORVAL");
constexpr qsizetype kMaxBodyUnits = 120;

// Returned by reference so that notifier() and setNotifier() can fill or replace the same pointer.
std::unique_ptr<DesktopNotifier>& currentNotifier()
{
    static std::unique_ptr<DesktopNotifier> notifier;
    return notifier;
}

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}
} // namespace

DesktopNotifier& NotificationService::notifier()
{
    // Created on first use; setting a null notifier therefore brings the D-Bus one back.
    if (!currentNotifier())
        currentNotifier() = std::make_unique<DBusNotifier>();
    return *currentNotifier();
}

void NotificationService::setNotifier(std::unique_ptr<DesktopNotifier> notifier)
{
    currentNotifier() = std::move(notifier);
    _initialized = false;
}

QCoro::Task<void> NotificationService::init()
{
    if (_initialized)
        co_return;
    try {
        co_await notifier().setUp(kAppName);
        _initialized = true;
        Log::line(u"NotificationService", QStringLiteral("Initialisé."));
    } catch (const NotifierError& e) {
        // _initialized stays false, so a later init() tries again.
        Log::line(u"NotificationService", QStringLiteral("Erreur init : %1").arg(e.message()));
    }
}

QCoro::Task<void> NotificationService::showTaskDone(QString text)
{
    co_await _show(QStringLiteral("QUORVAL · Tâche terminée ✅"), _truncate(oneLine(text)));
}

QCoro::Task<void> NotificationService::showFileSaved(QString name)
{
    // The name goes through as given, neither flattened nor shortened.
    co_await _show(QStringLiteral("QUORVAL · Fichier créé 📄"), name);
}

QCoro::Task<void> NotificationService::showDailyBriefing(QString text)
{
    co_await _show(QStringLiteral("QUORVAL · Briefing du jour ☀️"), _truncate(oneLine(text)));
}

QString NotificationService::_truncate(const QString& s)
{
    if (s.size() <= kMaxBodyUnits)
        return s;
    // Cutting inside a character (a surrogate pair, an emoji with its
    // modifier) would leave half of it, which the notifier may reject.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    // Leaves one unit for "…", so the result is at most 120. If a surrogate pair fills units 118
    // and 119, position 119 is inside it and the cut moves back to 118.
    graphemes.setPosition(kMaxBodyUnits - 1);
    qsizetype cut =
        graphemes.isAtBoundary() ? graphemes.position() : graphemes.toPreviousBoundary();
    if (cut < 0)
        cut = 0;
    return s.left(cut) + u'…';
}

QCoro::Task<void> NotificationService::_show(QString title, QString body)
{
    // The focus is read when the notification is about to be shown.
    if (!_initialized || appFocused)
        co_return;
    DesktopNotification notification;
    notification.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    notification.title = title;
    notification.body = body;
    try {
        co_await notifier().show(notification);
    } catch (const NotifierError& e) {
        Log::line(u"NotificationService", QStringLiteral("Erreur show : %1").arg(e.message()));
    }
}
