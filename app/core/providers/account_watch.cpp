/*
 * Compares the signed-in uid at each account-state signal with the last one kept, and calls back
 * when it differs.
 */
#include "account_watch.h"

#include "core/platform/identity_service.h"

AccountWatch::AccountWatch(QObject* context, std::function<void()> onChange)
    : m_onChange(std::move(onChange))
{
    IdentityService* identity = IdentityService::instance();
    if (!identity)
        return;
    m_uid = identity->currentUid();
    m_connection = QObject::connect(identity, &IdentityService::accountStateChanged, context,
                                    [this, identity] { check(identity->currentUid()); });
}

AccountWatch::~AccountWatch()
{
    // The handler captures this, and context may outlive it.
    QObject::disconnect(m_connection);
}

void AccountWatch::check(const QString& uid)
{
    if (uid == m_uid)
        return;
    // Stored first, so that onChange already reads the new uid().
    m_uid = uid;
    m_onChange();
}
