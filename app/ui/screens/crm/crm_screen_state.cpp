/*
 * Drives the CRM screen's view mode, statistics, reminder actions and deletions on top of the
 * provider. Provider changes flow into refreshStats(), which rebuilds the chips when the list
 * itself has changed. User actions go the other way: a public method checks that the action may
 * start, then a coroutine calls the provider, and a failure comes back as message(). Reminder
 * actions run one at a time, whereas deletions are tracked by id and may overlap.
 */
#include "crm_screen_state.h"

#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"

CrmScreenState::CrmScreenState(QObject* parent)
    : CrmScreenState(&HolderRegistry::instance().crm(), parent)
{
}

CrmScreenState::CrmScreenState(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
    if (m_crm)
        connect(m_crm, &CrmProvider::changed, this, &CrmScreenState::refreshStats);
    refreshStats();
}

void CrmScreenState::toggleCharts()
{
    // Leaving the charts leads to the list even when they were opened from the board: "kanban"
    // becomes "charts", then "list".
    m_viewMode = m_viewMode == QLatin1String("charts") ? QStringLiteral("list") : QStringLiteral("charts");
    Q_EMIT viewModeChanged();
}

void CrmScreenState::toggleBoard()
{
    if (m_viewMode == QLatin1String("charts"))
        return;
    m_viewMode = m_viewMode == QLatin1String("kanban") ? QStringLiteral("list") : QStringLiteral("kanban");
    Q_EMIT viewModeChanged();
}

void CrmScreenState::refreshStats()
{
    if (!m_crm)
        return;
    // The holder notifies at every keystroke of the search; the counts
    // change only with the list itself.
    const QList<CrmContact>& contacts = m_crm->contacts();
    // isSharedWith() compares the storage, not the elements. Keeping m_counted holds a reference
    // to that storage, so a provider that modifies its list detaches to a new one and the test
    // fails as needed. m_countedOnce lets the first pass through, since an empty list could
    // otherwise match the empty m_counted and leave the chips unbuilt.
    if (m_countedOnce && contacts.isSharedWith(m_counted) && contacts.size() == m_counted.size())
        return;
    m_counted = contacts;
    m_countedOnce = true;
    m_hasContacts = !contacts.isEmpty();
    m_statChips = CrmLook::statChips(CrmLook::statsOf(contacts, Clock::now()));
    Q_EMIT statsChanged();
}

QVariantMap CrmScreenState::timeParts(const QString& time)
{
    const QStringList parts = time.split(u':');
    bool ok = false;
    int hour = parts.value(0).toInt(&ok);
    if (!ok)
        hour = 8;
    // The comma expression clears ok when there is no minute part, because ok still holds the
    // hour's result. Thus "7" gives 7 and 30, "x:05" gives 8 and 5, and an empty text gives 8 and
    // 30.
    int minute = parts.size() > 1 ? parts.at(1).toInt(&ok) : (ok = false, 0);
    if (!ok)
        minute = 30;
    return {{QStringLiteral("hour"), hour}, {QStringLiteral("minute"), minute}};
}

QString CrmScreenState::timeText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

void CrmScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CrmScreenState::enableReminder(const QString& time)
{
    if (!m_busy && m_crm)
        _reminder(ReminderStep::enable, time);
}

void CrmScreenState::changeReminderTime(const QString& time)
{
    if (!m_busy && m_crm)
        _reminder(ReminderStep::change, time);
}

void CrmScreenState::disableReminder()
{
    if (!m_busy && m_crm)
        _reminder(ReminderStep::disable, QString());
}

// The time is taken by value because the coroutine outlives the caller's reference once it
// suspends.
QCoro::Task<> CrmScreenState::_reminder(ReminderStep step, QString time)
{
    QPointer<CrmScreenState> self(this);
    QPointer<CrmProvider> crm = m_crm;
    setBusy(true);
    // Each branch awaited in a statement of its own: GCC 12 destroys what a co_await
    // inside a conditional expression leaves twice.
    bool done = false;
    // Enabling and changing the time make the same provider call; the step separates them only in
    // the failure text below.
    if (step == ReminderStep::disable)
        done = co_await crm->disableReminder();
    else
        done = co_await crm->enableReminder(time);
    if (!self)
        co_return;
    setBusy(false);
    if (done)
        co_return;
    const QString text = step == ReminderStep::enable
                             ? QStringLiteral("❌ Impossible d'activer les rappels. Vérifiez la connexion.")
                         : step == ReminderStep::change
                             ? QStringLiteral("❌ Impossible de changer l'heure des rappels. Vérifiez la connexion.")
                             : QStringLiteral("❌ Impossible de désactiver les rappels. Vérifiez la connexion.");
    Q_EMIT message(text, QString(), kMessageMs);
}

void CrmScreenState::deleteContact(const QString& id)
{
    if (!m_crm || id.isEmpty() || m_deleting.contains(id))
        return;
    _delete(id);
}

QCoro::Task<> CrmScreenState::_delete(QString id)
{
    QPointer<CrmScreenState> self(this);
    QPointer<CrmProvider> crm = m_crm;
    m_deleting.append(id);
    Q_EMIT deletingChanged();
    const bool deleted = co_await crm->deleteContact(id);
    if (!self)
        co_return;
    // The mark goes whatever the outcome, so that after a failure the same contact can be deleted
    // again.
    m_deleting.removeAll(id);
    Q_EMIT deletingChanged();
    if (!deleted)
        Q_EMIT message(QStringLiteral("❌ Impossible de supprimer le contact. Vérifiez la connexion."),
                       QString(), kMessageMs);
}
