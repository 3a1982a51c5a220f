/*
 * Feeds a contact list with the provider's contacts narrowed by a text query. The full list and
 * the filtered one are kept side by side: a provider change replaces the first, a new query leaves
 * it alone, and both end in refilter(), which rebuilds the second. Rows always index the filtered
 * list.
 */
#include "contact_picker_model.h"

#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"

ContactPickerModel::ContactPickerModel(QObject* parent)
    : ContactPickerModel(&HolderRegistry::instance().crm(), parent)
{
}

ContactPickerModel::ContactPickerModel(CrmProvider* source, QObject* parent)
    : QAbstractListModel(parent), m_source(source)
{
    if (m_source) {
        connect(m_source, &CrmProvider::changed, this,
                [this] { setContacts(m_source->contacts()); });
        // The signal reports only later changes, so the contacts already loaded are taken here.
        setContacts(m_source->contacts());
    }
}

int ContactPickerModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QHash<int, QByteArray> ContactPickerModel::roleNames() const
{
    return {{ContactRole, "contact"},
            {DisplayNameRole, "displayName"},
            {SubtitleRole, "subtitle"},
            {InitialRole, "initial"}};
}

QVariant ContactPickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown.size())
        return {};
    const CrmContact& contact = m_shown.at(index.row());
    switch (role) {
    case ContactRole:
        return QVariant::fromValue(contact);
    case DisplayNameRole:
        return contact.displayName();
    case SubtitleRole:
        return subtitleOf(contact);
    case InitialRole:
        return initialOf(contact);
    }
    return {};
}

QString ContactPickerModel::subtitleOf(const CrmContact& contact)
{
    QStringList parts;
    // A contact whose display name is its company would otherwise show the same text on both lines
    // of its tile.
    if (!contact.company().isEmpty() && contact.company() != contact.displayName())
        parts << contact.company();
    if (!contact.email().isEmpty())
        parts << contact.email();
    return parts.join(QStringLiteral(" · "));
}

QString ContactPickerModel::initialOf(const CrmContact& contact)
{
    const QString name = contact.displayName();
    if (name.isEmpty())
        return QStringLiteral("?");
    // A whole character, even outside the basic plane.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString ContactPickerModel::emptyText() const
{
    if (m_query.isEmpty())
        return QStringLiteral("Aucun contact dans le CRM.");
    return QStringLiteral("Aucun résultat pour \"%1\".").arg(m_query);
}

void ContactPickerModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refilter();
}

void ContactPickerModel::setContacts(const QList<CrmContact>& contacts)
{
    m_all = contacts;
    refilter();
}

void ContactPickerModel::refilter()
{
    // The whole model is reset rather than changed row by row, so m_shown may only be modified
    // between the begin and end calls. Persistent indexes do not survive this.
    beginResetModel();
    m_shown.clear();
    const QString lowered = m_query.toLower();
    for (const CrmContact& c : std::as_const(m_all)) {
        // An empty query keeps every contact. Otherwise one matching field is enough: "dup" keeps
        // a contact named "Dupont" as well as one whose e-mail contains "dup".
        if (lowered.isEmpty() || c.displayName().toLower().contains(lowered) ||
            c.company().toLower().contains(lowered) || c.email().toLower().contains(lowered))
            m_shown.append(c);
    }
    endResetModel();
    // Emitted after the reset has ended, so listeners read the new count; it is sent even when the
    // number stays the same.
    Q_EMIT countChanged();
}
