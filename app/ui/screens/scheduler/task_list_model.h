#pragma once
// The scheduled tasks the screen lists: SchedulerProvider's `tasks`, one row
// each, following every notification of the holder.

#include "core/models/scheduled_task.h"
#include "ui/id_list_model.h"

#include <QList>
#include <QtQml/qqml.h>

class TaskListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        PromptRole,
        ScheduleRole,
        ScheduleLabelRole,
        EnabledRole,
        LastRunLabelRole,
        NextRunLabelRole
    };

    explicit TaskListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void reload();

    QList<ScheduledTask> m_rows;
};
