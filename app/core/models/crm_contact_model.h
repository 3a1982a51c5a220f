#pragma once
// The CRM holder's contacts after its search, status filter and sort, as a
// list model for the CRM screen's list and board. Only CrmProvider fills it,
// after each load and each change of the search, filter or sort. When the
// same contacts come back in the same order the rows stay and their data is
// read again (a view keeps its place); otherwise the model is reset.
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

Q_SIGNALS:
    void countChanged();

private:
    QList<CrmContact> m_all;
    std::vector<int> m_rows;
};
