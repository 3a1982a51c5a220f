/*
 * Serves CSV rows, which may differ in length, as a rectangular table as wide as the longest row.
 */
#include "csv_table_model.h"

#include <algorithm>

void CsvTableModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Rows of 2, 4 and 3 cells give 4 columns; no rows give 0.
    m_columns = 0;
    for (const QStringList& row : m_rows)
        m_columns = std::max(m_columns, int(row.size()));
    endResetModel();
}

int CsvTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CsvTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CsvTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const QStringList& row = m_rows[index.row()];
    // A cell past the end of a short row reads as empty text.
    return index.column() < row.size() ? row[index.column()] : QString();
}

QHash<int, QByteArray> CsvTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}};
}
