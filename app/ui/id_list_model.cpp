/*
 * Replaces a model's records, by a data change or a full reset.
 */
#include "id_list_model.h"

void IdListModel::replaceRows(const QStringList& ids, const std::function<void()>& assign)
{
    if (ids == m_ids) {
        assign();
        if (!ids.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(ids.size()) - 1));
        return;
    }
    const bool countChanges = ids.size() != m_ids.size();
    // Ids and records both change inside the reset, so views see them agree.
    beginResetModel();
    m_ids = ids;
    assign();
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}
