/*
 * Keeps the window's pages as a flat list that changes only at its end, one row at a time,
 * announcing each change to the views and then through countChanged().
 */
#include "route_pages_model.h"

int RoutePagesModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant RoutePagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_pages.size())
        return {};
    const RoutePage& page = m_pages.at(index.row());
    switch (role) {
    case LocationRole:
        return page.location;
    case ScreenRole:
        return page.screen;
    case ScreenFileRole:
        return page.screenFile;
    case InShellRole:
        return page.inShell;
    case ArgumentsRole:
        return page.arguments;
    default:
        return {};
    }
}

QHash<int, QByteArray> RoutePagesModel::roleNames() const
{
    // QML delegates read the pages by these names, so renaming one breaks them without a compile
    // error.
    return {{LocationRole, "location"},
            {ScreenRole, "screen"},
            {ScreenFileRole, "screenFile"},
            {InShellRole, "inShell"},
            {ArgumentsRole, "screenArguments"}};
}

void RoutePagesModel::append(const RoutePage& page)
{
    const int row = int(m_pages.size());
    beginInsertRows({}, row, row);
    m_pages.append(page);
    endInsertRows();
    Q_EMIT countChanged();
}

void RoutePagesModel::removeLast()
{
    if (m_pages.isEmpty())
        return;
    const int row = int(m_pages.size()) - 1;
    // The views must hear of the removal while the row still exists.
    beginRemoveRows({}, row, row);
    m_pages.removeLast();
    endRemoveRows();
    Q_EMIT countChanged();
}
