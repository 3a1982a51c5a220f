#pragma once
// Desktop notifications for a finished task, a file created by the agents and
// the daily briefing, shown only while the window does not have the focus.
// Nothing is queued: a notification not shown when asked is never shown.
// Every operation completes normally; failures are logged.

#include "core/platform/desktop_notifier.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class NotificationService {
public:
    // True while the window has the focus; written by the root's focus
    // observer. Assumed focused until the first report, so that nothing pops
    // up over a window the user is looking at.
    static inline bool appFocused = true;

    // Sets up the platform notifier once; a failure leaves notifications off.
    static QCoro::Task<void> init();

    static QCoro::Task<void> showTaskDone(QString text);
    static QCoro::Task<void> showFileSaved(QString name);
    static QCoro::Task<void> showDailyBriefing(QString text);

    // At most 120 UTF-16 units, cut between whole characters: a longer text
    // keeps the characters that fit in 119 units, then "…".
    static QString _truncate(const QString& s);

    // Replaces the platform notifier (the D-Bus one by default). The new one
    // is not set up: notifications stay off until the next init().
    static void setNotifier(std::unique_ptr<DesktopNotifier> notifier);

    NotificationService() = delete;

private:
    static QCoro::Task<void> _show(QString title, QString body);
    static DesktopNotifier& notifier();

    static inline bool _initialized = false;
};
