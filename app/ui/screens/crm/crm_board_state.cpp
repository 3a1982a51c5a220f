#include "crm_board_state.h"

#include "core/clock.h"
#include "core/models/crm_status.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "crm_look.h"

#include <algorithm>

namespace {

// The board's titles are plural; the statuses, their order and colours are
// the CRM's one table (`CrmStatus`).
const char* columnTitleOf(const QString& status)
{
    if (status == u"prospect")
        return "Prospects";
    if (status == u"client")
        return "Clients";
    if (status == u"partenaire")
        return "Partenaires";
    return "Inactifs";
}

} // namespace

CrmBoardState::CrmBoardState(QObject* parent) : CrmBoardState(&HolderRegistry::instance().crm(), parent)
{
}

CrmBoardState::CrmBoardState(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
    if (m_crm)
        connect(m_crm, &CrmProvider::changed, this, &CrmBoardState::rebuild);
    rebuild();
}

bool CrmBoardState::matches(const CrmContact& contact, const QString& loweredQuery)
{
    if (loweredQuery.isEmpty())
        return true;
    if (contact.displayName().toLower().contains(loweredQuery) ||
        contact.company().toLower().contains(loweredQuery) ||
        contact.email().toLower().contains(loweredQuery))
        return true;
    return std::any_of(contact.tags().begin(), contact.tags().end(),
                       [&](const QString& tag) { return tag.toLower().contains(loweredQuery); });
}

int CrmBoardState::byUrgency(const CrmContact& a, const CrmContact& b, const QDateTime& now)
{
    const bool aOverdue = a.isFollowupOverdueAt(now);
    const bool bOverdue = b.isFollowupOverdueAt(now);
    if (aOverdue != bOverdue)
        return aOverdue ? -1 : 1;
    const bool aDated = a.nextFollowupUnix().has_value();
    const bool bDated = b.nextFollowupUnix().has_value();
    if (aDated != bDated)
        return aDated ? -1 : 1;
    return QString::compare(a.displayName().toLower(), b.displayName().toLower(), Qt::CaseSensitive);
}

QList<CrmBoardState::Column> CrmBoardState::columnsOf(const QList<CrmContact>& contacts,
                                                       const QString& query, const QDateTime& now)
{
    const QString lowered = query.toLower();
    QList<Column> columns;
    for (const CrmStatus::Option& option : CrmStatus::_statusOptions()) {
        Column column{option.value, QString::fromLatin1(columnTitleOf(option.value)), option.color, {}};
        for (const CrmContact& c : contacts) {
            if (c.status() == column.status && matches(c, lowered))
                column.contacts.append(c);
        }
        std::stable_sort(column.contacts.begin(), column.contacts.end(),
                         [&now](const CrmContact& a, const CrmContact& b) { return byUrgency(a, b, now) < 0; });
        columns.append(std::move(column));
    }
    return columns;
}

QString CrmBoardState::badgeText(const CrmContact& contact, const QDateTime& now)
{
    return contact.followupLabelAt(now).remove(QStringLiteral("📅 "));
}

void CrmBoardState::setSearchQuery(const QString& query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    rebuild();
}

bool CrmBoardState::loading() const
{
    return m_crm && m_crm->isLoading();
}

void CrmBoardState::rebuild()
{
    const QDateTime now = Clock::now();
    const QList<Column> columns = m_crm ? columnsOf(m_crm->contacts(), m_searchQuery, now) : QList<Column>();
    QVariantList out;
    for (const Column& column : columns) {
        QVariantList cards;
        for (const CrmContact& c : column.contacts) {
            cards.append(QVariantMap{{QStringLiteral("id"), c.id()},
                                     {QStringLiteral("contact"), QVariant::fromValue(c)},
                                     {QStringLiteral("displayName"), c.displayName()},
                                     {QStringLiteral("company"), c.company()},
                                     {QStringLiteral("initials"), CrmLook::initials(c)},
                                     {QStringLiteral("hasFollowup"), c.nextFollowupUnix().has_value()},
                                     {QStringLiteral("overdue"), c.isFollowupOverdueAt(now)},
                                     {QStringLiteral("followupText"), badgeText(c, now)},
                                     {QStringLiteral("interactionCount"), c.interactionCount()}});
        }
        out.append(QVariantMap{{QStringLiteral("status"), column.status},
                               {QStringLiteral("label"), column.label},
                               {QStringLiteral("color"), column.color},
                               {QStringLiteral("count"), cards.size()},
                               {QStringLiteral("cards"), cards}});
    }
    m_columns = out;
    Q_EMIT changed();
}

void CrmBoardState::moveContact(const QString& contactId, const QString& status)
{
    if (!m_crm || contactId.isEmpty() || !m_movingId.isEmpty())
        return;
    _move(contactId, status);
}

QCoro::Task<> CrmBoardState::_move(QString contactId, QString status)
{
    QPointer<CrmBoardState> self(this);
    QPointer<CrmProvider> crm = m_crm;
    m_movingId = contactId;
    Q_EMIT changed();
    CrmProvider::ContactChanges changes;
    changes.status = status;
    const bool ok = co_await crm->updateContact(contactId, changes);
    if (!self)
        co_return;
    m_movingId.clear();
    Q_EMIT changed();
    Q_EMIT moved(ok);
}
