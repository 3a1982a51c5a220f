#include "holder_registry.h"

#include "daemon_provider.h"
#include "update_provider.h"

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
    m_update = nullptr;
    m_daemon = nullptr;
}

UpdateProvider& HolderRegistry::update()
{
    return lazy(m_update, [] {
        auto* provider = new UpdateProvider();
        provider->checkForUpdate(); // the one check of the run, not awaited
        return provider;
    });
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
