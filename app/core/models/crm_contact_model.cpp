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
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const CrmContact& c = m_rows.at(index.row());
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

void CrmContactModel::setRows(const QList<CrmContact>& contacts, const std::vector<int>& rows)
{
    bool sameIds = qsizetype(rows.size()) == m_rows.size();
    for (qsizetype i = 0; sameIds && i < m_rows.size(); ++i)
        sameIds = m_rows.at(i).id() == contacts.at(rows[size_t(i)]).id();

    QList<CrmContact> next;
    next.reserve(qsizetype(rows.size()));
    for (const int i : rows)
        next.append(contacts.at(i));

    if (sameIds) {
        const bool changed = next != m_rows;
        m_rows = std::move(next);
        if (changed && !m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(next);
    endResetModel();
    Q_EMIT countChanged();
}
