/*
 * Sorts the CRM's contacts into one column per entry of the status table and keeps each column's
 * card model up to date. A notification from the holder or a new search text leads to rebuild(),
 * which has rowsOf() filter and order the contacts, then hands each model its row numbers. A drop
 * travels the other way: moveContact() only asks the holder for the new status and leaves the
 * models alone, so a card changes column when the holder next notifies. The static functions take
 * the contacts and the time as arguments and touch no board state.
 */
#include "crm_board_state.h"

#include "core/clock.h"
#include "core/models/crm_status.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "crm_look.h"

#include <QJSEngine>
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
    // Every status not named above ends here, so a new entry in the status table shows as
    // "Inactifs" until it gets its own line.
    return "Inactifs";
}

} // namespace

CrmBoardState::CrmBoardState(QObject* parent) : CrmBoardState(&HolderRegistry::instance().crm(), parent)
{
}

// Without a holder the board still gets its columns, but they stay empty and nothing refreshes
// them.
CrmBoardState::CrmBoardState(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
    // m_cards and m_columns grow together in table order; rebuild() relies on this to match models
    // with rows by index.
    for (const CrmStatus::Option& option : CrmStatus::_statusOptions()) {
        m_cards.push_back(std::make_unique<CrmContactModel>());
        // The models have no QObject parent and belong to m_cards. Without this mark the QML
        // engine could take one over and garbage-collect it while the unique_ptr still owns it.
        QJSEngine::setObjectOwnership(m_cards.back().get(), QJSEngine::CppOwnership);
        m_columns.append(QVariantMap{{QStringLiteral("status"), option.value},
                                     {QStringLiteral("label"), QString::fromLatin1(columnTitleOf(option.value))},
                                     {QStringLiteral("color"), option.color},
                                     {QStringLiteral("cards"), QVariant::fromValue(m_cards.back().get())}});
    }
    if (m_crm)
        connect(m_crm, &CrmProvider::changed, this, &CrmBoardState::rebuild);
    rebuild();
}

// The query must already be lowered: "Dup" would never be found in a lowered text, "dup" would.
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

// Each test decides only when the two contacts differ on it. An overdue "Zoé" comes before a dated
// "Albert", who comes before an undated "Aaron".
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

QList<std::vector<int>> CrmBoardState::rowsOf(const QList<CrmContact>& contacts, const QString& query,
                                              const QDateTime& now)
{
    const QString lowered = query.toLower();
    QList<std::vector<int>> out;
    for (const CrmStatus::Option& option : CrmStatus::_statusOptions()) {
        std::vector<int> rows;
        // The rows are positions in this very list, so they mean nothing against another or later
        // copy; that is why setRows() receives both together.
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            if (contacts[i].status() == option.value && matches(contacts[i], lowered))
                rows.push_back(int(i));
        }
        // Contacts that compare equal, such as two undated ones of the same name, keep the
        // holder's order, so cards do not swap places between rebuilds.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return byUrgency(contacts[a], contacts[b], now) < 0;
        });
        out.append(std::move(rows));
    }
    return out;
}

QList<CrmBoardState::Column> CrmBoardState::columnsOf(const QList<CrmContact>& contacts,
                                                       const QString& query, const QDateTime& now)
{
    const QList<std::vector<int>> rows = rowsOf(contacts, query, now);
    QList<Column> columns;
    const QList<CrmStatus::Option>& options = CrmStatus::_statusOptions();
    // rows[i] belongs to options[i] because rowsOf() walks the same table in the same order.
    for (qsizetype i = 0; i < options.size(); ++i) {
        Column column{options[i].value, QString::fromLatin1(columnTitleOf(options[i].value)), options[i].color, {}};
        for (const int r : rows[i])
            column.contacts.append(contacts[r]);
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
    // Setting the same text again stops here, without a rebuild or a signal.
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    rebuild();
    Q_EMIT changed();
}

bool CrmBoardState::loading() const
{
    return m_loading;
}

QVariantMap CrmBoardState::cardOf(const CrmContact& c) const
{
    // The time is read at each call, so a card's overdue mark can be newer than its place, which
    // dates from the last rebuild.
    const QDateTime now = Clock::now();
    return {{QStringLiteral("id"), c.id()},
            {QStringLiteral("displayName"), c.displayName()},
            {QStringLiteral("company"), c.company()},
            {QStringLiteral("initials"), CrmLook::initials(c)},
            {QStringLiteral("hasFollowup"), c.nextFollowupUnix().has_value()},
            {QStringLiteral("overdue"), c.isFollowupOverdueAt(now)},
            {QStringLiteral("followupText"), badgeText(c, now)},
            {QStringLiteral("interactionCount"), c.interactionCount()}};
}

void CrmBoardState::rebuild()
{
    // The cards' models keep the rows of the contacts still shown; a
    // notification that changed nothing for a column leaves it untouched.
    const QList<CrmContact> contacts = m_crm ? m_crm->contacts() : QList<CrmContact>();
    const QList<std::vector<int>> rows = rowsOf(contacts, m_searchQuery, Clock::now());
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setRows(contacts, rows.value(qsizetype(i)));
    // changed() is emitted here only when the loading state flips; changes to the cards reach the
    // view through the models.
    const bool loading = m_crm && m_crm->isLoading();
    if (loading != m_loading) {
        m_loading = loading;
        Q_EMIT changed();
    }
}

void CrmBoardState::moveContact(const QString& contactId, const QString& status)
{
    if (!m_crm || contactId.isEmpty())
        return;
    _move(contactId, status);
}

// The strings are taken by value because the coroutine outlives the caller's references once it
// suspends.
QCoro::Task<> CrmBoardState::_move(QString contactId, QString status)
{
    // The board may be destroyed while the request is under way; the guarded pointer then turns
    // null and moved() is not emitted.
    QPointer<CrmBoardState> self(this);
    QPointer<CrmProvider> crm = m_crm;
    CrmProvider::ContactChanges changes;
    // Only the status is filled in; the other fields of the change set keep their defaults.
    changes.status = status;
    const bool ok = co_await crm->updateContact(contactId, changes);
    if (self)
        Q_EMIT moved(ok);
}
