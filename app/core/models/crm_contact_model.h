#pragma once
// The CRM holder's contacts after its search, status filter and sort, as a
// list model for the CRM screen's list and board. Only CrmProvider fills it,
// after each load and each change of the search, filter or sort. A new set
// of rows never resets the model: the rows that leave are removed and those
// that come are inserted, in runs, so that a view keeps the cards of the
// contacts still shown (a keystroke over 10,000 contacts rebuilds only the
// cards that appear). A reload that moves a few contacts (the one just
// logged, under the sort by last contact) moves their rows; only a new
// order of many rows (another sort) resets the model. The contacts are
// matched by id across reloads, and their data is read again.
//
// Roles (QML names): contact (a crmContact value), contactId, displayName,
// company, email, phone, status, categorie, tags, interactionCount,
// followupLabel, isFollowupOverdue, lastContactLabel (the labels read the
// clock when asked).

#include "core/models/crm_contact.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

class CrmContactModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ContactRole = Qt::UserRole + 1,
        ContactIdRole,
        DisplayNameRole,
        CompanyRole,
        EmailRole,
        PhoneRole,
        StatusRole,
        CategorieRole,
        TagsRole,
        InteractionCountRole,
        FollowupLabelRole,
        FollowupOverdueRole,
        LastContactLabelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const CrmContact& at(int row) const { return m_all.at(m_rows[size_t(row)]); }

    // The rows `contacts[i]` for each i of `rows`, in that order. The list
    // is shared, not copied: a new search over the same list costs no copy.
    void setRows(const QList<CrmContact>& contacts, std::vector<int> rows);

    // Above this many rows out of order, a new order resets the model
    // instead of moving each row.
    static constexpr int kMaxMoves = 64;

Q_SIGNALS:
    void countChanged();

private:
    // For each shown row, its place among `rows` of the new list, or -1
    // when it leaves.
    std::vector<int> _placesIn(const QList<CrmContact>& contacts, const std::vector<int>& rows) const;
    void _removeLeaving(std::vector<int>& places);
    // False when too many rows are out of order (the caller resets).
    bool _moveIntoOrder(std::vector<int>& places);
    void _insertComing(const std::vector<int>& rows, std::vector<int>& places);

    QList<CrmContact> m_all;
    std::vector<int> m_rows;
};
