#pragma once
// The CRM holder's contacts after its search, status filter and sort, as a
// list model for the CRM screen's list and board. Only CrmProvider fills it,
// after each load and each change of the search, filter or sort. When the
// same contacts come back in the same order the rows stay and only their
// data changes (a view keeps its place); otherwise the model is reset.
//
// Roles (QML names): contact (a crmContact value), contactId, displayName,
// company, email, phone, status, categorie, tags, interactionCount,
// followupLabel, isFollowupOverdue, lastContactLabel (the labels read the
// clock when asked).

#include "core/models/crm_contact.h"

#include <QAbstractListModel>
#include <QList>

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
    const CrmContact& at(int row) const { return m_rows.at(row); }

    // The rows `contacts[i]` for each i of `rows`, in that order.
    void setRows(const QList<CrmContact>& contacts, const std::vector<int>& rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<CrmContact> m_rows;
};
