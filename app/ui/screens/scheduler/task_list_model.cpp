/*
 * Mirrors the provider's task list as model rows: the constructor subscribes to its change signal,
 * reload() takes a fresh copy of the list, and data() answers from that copy by role.
 */
#include "task_list_model.h"

#include "core/providers/holder_registry.h"
#include "core/providers/scheduler_provider.h"

TaskListModel::TaskListModel(QObject* parent) : IdListModel(parent)
{
    SchedulerProvider& provider = HolderRegistry::instance().scheduler();
    connect(&provider, &SchedulerProvider::changed, this, &TaskListModel::reload);
    // The signal reports only later changes, so the first fill is made by hand.
    reload();
}

void TaskListModel::reload()
{
    QList<ScheduledTask> rows = HolderRegistry::instance().scheduler().tasks();
    QStringList ids;
    for (const ScheduledTask& t : rows)
        ids << t.id();
    // The ids must be gathered before this call, since the callback moves rows away. The
    // assignment is handed over as a callback so that the base class decides when m_rows changes.
    replaceRows(ids, [&] { m_rows = std::move(rows); });
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ScheduledTask& t = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return t.id();
    case NameRole:
        return t.name();
    case PromptRole:
        return t.prompt();
    case ScheduleRole:
        return t.schedule();
    case ScheduleLabelRole:
        return t.scheduleLabel();
    case EnabledRole:
        return t.enabled();
    case LastRunLabelRole:
        return t.lastRunLabel();
    case NextRunLabelRole:
        return t.nextRunLabel();
    default:
        return {};
    }
}

// These names are what QML delegates bind to; a role added to data() needs an entry here to be
// reachable by name.
QHash<int, QByteArray> TaskListModel::roleNames() const
{
    return {{IdRole, "taskId"},
            {NameRole, "name"},
            {PromptRole, "prompt"},
            {ScheduleRole, "schedule"},
            {ScheduleLabelRole, "scheduleLabel"},
            {EnabledRole, "enabled"},
            {LastRunLabelRole, "lastRunLabel"},
            {NextRunLabelRole, "nextRunLabel"}};
}
