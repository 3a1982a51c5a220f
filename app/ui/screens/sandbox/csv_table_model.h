#pragma once
// Rows of CSV cells as a table for the file preview: row 0 is the header.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class CsvTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<QStringList> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QStringList> m_rows;
    int m_columns = 0;
};
