#include "crm_contact_model.h"

int CrmContactModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> CrmContactModel::roleNames() const
{
    return {{ContactRole, "contact"},
            {ContactIdRole, "contactId"},
            {DisplayNameRole, "displayName"},
            {CompanyRole, "company"},
            {EmailRole, "email"},
            {PhoneRole, "phone"},
            {StatusRole, "status"},
            {CategorieRole, "categorie"},
            {TagsRole, "tags"},
            {InteractionCountRole, "interactionCount"},
            {FollowupLabelRole, "followupLabel"},
            {FollowupOverdueRole, "isFollowupOverdue"},
            {LastContactLabelRole, "lastContactLabel"}};
}

QVariant CrmContactModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const CrmContact& c = at(index.row());
    switch (role) {
    case ContactRole:
        return QVariant::fromValue(c);
    case ContactIdRole:
        return c.id();
    case DisplayNameRole:
        return c.displayName();
    case CompanyRole:
        return c.company();
    case EmailRole:
        return c.email();
    case PhoneRole:
        return c.phone();
    case StatusRole:
        return c.status();
    case CategorieRole:
        return c.categorie();
    case TagsRole:
        return c.tags();
    case InteractionCountRole:
        return c.interactionCount();
    case FollowupLabelRole:
        return c.followupLabel();
    case FollowupOverdueRole:
        return c.isFollowupOverdue();
    case LastContactLabelRole:
        return c.lastContactLabel();
    }
    return {};
}

void CrmContactModel::setRows(const QList<CrmContact>& contacts, std::vector<int> rows)
{
    const bool sameList = contacts.constData() == m_all.constData() &&
                          contacts.size() == m_all.size();
    bool sameIds = rows.size() == m_rows.size();
    for (size_t i = 0; sameIds && i < rows.size(); ++i)
        sameIds = sameList ? rows[i] == m_rows[i]
                           : contacts.at(rows[i]).id() == m_all.at(m_rows[i]).id();
    if (sameIds) {
        // A reload of the same contacts: the rows stay and the views read
        // them again (cheaper than comparing every field).
        m_all = contacts;
        m_rows = std::move(rows);
        if (!sameList && count() > 0)
            Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    beginResetModel();
    m_all = contacts;
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}
