#include "holder_registry.h"

#include "auth_provider.h"
#include "daemon_provider.h"

HolderRegistry& HolderRegistry::instance()
{
    static HolderRegistry registry;
    return registry;
}

HolderRegistry::~HolderRegistry()
{
    tearDown();
}

void HolderRegistry::build()
{
    daemon();
}

void HolderRegistry::tearDown()
{
    while (!m_created.empty())
        m_created.pop_back();
    m_auth = nullptr;
    m_daemon = nullptr;
}

void HolderRegistry::setAuth(std::unique_ptr<AuthProvider> auth)
{
    if (m_auth || !auth)
        return;
    m_auth = auth.get();
    m_created.insert(m_created.begin(), std::move(auth));
}

AuthProvider& HolderRegistry::auth()
{
    return lazy(m_auth, [] { return new AuthProvider(); });
}

DaemonProvider& HolderRegistry::daemon()
{
    return lazy(m_daemon, [] { return new DaemonProvider(); });
}

QStringList HolderRegistry::createdHolders() const
{
    QStringList names;
    for (const auto& holder : m_created)
        names << QString::fromLatin1(holder->metaObject()->className());
    return names;
}
