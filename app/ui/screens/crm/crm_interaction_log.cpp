/*
 * Collects what a view enters about an exchange and hands it to the provider as one asynchronous
 * save. The setters and the save's progress share the changed() signal, so a binding on any
 * property is evaluated again after each of them. submit() checks the preconditions, then
 * _submit() does the work and reports through finished().
 */
#include "crm_interaction_log.h"

#include "core/models/crm_interaction.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"

CrmInteractionLog::CrmInteractionLog(QObject* parent)
    : CrmInteractionLog(&HolderRegistry::instance().crm(), parent)
{
}

CrmInteractionLog::CrmInteractionLog(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
}

QVariantList CrmInteractionLog::kinds()
{
    QVariantList out;
    for (const char* kind : {"note", "email", "appel", "rdv", "devis", "autre"}) {
        const QString k = QString::fromLatin1(kind);
        out.append(QVariantMap{{QStringLiteral("kind"), k},
                               {QStringLiteral("label"), CrmInteraction::kindLabelOf(k)}});
    }
    return out;
}

void CrmInteractionLog::setContactId(const QString& id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    Q_EMIT changed();
}

void CrmInteractionLog::setKind(const QString& kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void CrmInteractionLog::setContent(const QString& text)
{
    if (m_content == text)
        return;
    m_content = text;
    Q_EMIT changed();
}

bool CrmInteractionLog::canSubmit() const
{
    return !m_saving && !m_content.trimmed().isEmpty();
}

void CrmInteractionLog::submit()
{
    if (!canSubmit() || !m_crm || m_contactId.isEmpty())
        return;
    _submit();
}

// QCoro starts a task at once, so m_saving is already true when submit() returns, and a second
// press stops at canSubmit(). The id, text and kind are copied before the wait because the setters
// stay usable during it.
QCoro::Task<> CrmInteractionLog::_submit()
{
    QPointer<CrmInteractionLog> self(this);
    QPointer<CrmProvider> crm = m_crm;
    const QString id = m_contactId;
    const QString text = m_content.trimmed();
    const QString kind = m_kind;
    m_saving = true;
    Q_EMIT changed();
    const bool saved = co_await crm->addInteraction(id, text, kind);
    if (!self)
        co_return;
    m_saving = false;
    Q_EMIT changed();
    Q_EMIT finished(saved);
}
