#pragma once
// Common ground of the list models that mirror a holder's records: when a
// reload brings the same records in the same order, the rows stay and only
// their data changes (so a list keeps its scroll position); otherwise the
// model is reset.

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

class IdListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : count();
    }
    int count() const { return int(m_ids.size()); }

Q_SIGNALS:
    void countChanged();

protected:
    // `assign` stores the records whose ids are `ids`, in that order.
    void replaceRows(const QStringList& ids, const std::function<void()>& assign);

private:
    QStringList m_ids;
};
