#pragma once
// The scheduled tasks ("automatisations") that the daemon runs: the list of
// "scheduler.list", and the user's changes (create, update, delete, switch
// on or off), each followed by a reload; the list is never changed locally.
// Failures are logged (or dropped) and reported by the results.
//
// The list belongs to the signed-in account: another account (or none)
// empties it, and the link's next notification loads the new account's.
// One "scheduler.list" is in flight at a time.

#include "core/json.h"
#include "core/models/scheduled_task.h"
#include "core/providers/list_refresh.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class DaemonProvider;

class SchedulerProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit SchedulerProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~SchedulerProvider() override;

    // A copy, in the daemon's order.
    QList<ScheduledTask> tasks() const { return m_tasks; }
    int count() const { return int(m_tasks.size()); }
    bool isLoading() const { return m_list.isLoading(); }

    // Never fails.
    QCoro::Task<> refresh() { return m_list.refresh(); }
    // True when the daemon accepted the task (false at once offline).
    QCoro::Task<bool> createTask(const QString& name, const QString& prompt,
                                 const QString& schedule);
    QCoro::Task<bool> updateTask(const QString& id, const QString& name, const QString& prompt,
                                 const QString& schedule);
    // Failures are silent: the list keeps its stored state.
    QCoro::Task<> deleteTask(const QString& id);
    QCoro::Task<> toggleTask(const QString& id, bool enabled);

    // For QML: the same, started without waiting.
    Q_INVOKABLE void refreshInBackground() { refresh(); }
    Q_INVOKABLE void deleteTaskInBackground(const QString& id) { deleteTask(id); }
    Q_INVOKABLE void toggleTaskInBackground(const QString& id, bool enabled)
    {
        toggleTask(id, enabled);
    }

    // Stops following the link.
    void dispose() { m_list.dispose(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _listOnce(quint64 epoch);
    // Sends one change; true when the daemon accepted it (then reloads).
    QCoro::Task<bool> _change(const QString& method, const Json& params, const char* logStep);

    DaemonProvider& m_daemon;
    QList<ScheduledTask> m_tasks;
    ListRefresh m_list;
};
