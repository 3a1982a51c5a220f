#include "holder_registry.h"

#include "daemon_provider.h"
#include "profile_provider.h"
#include "settings_provider.h"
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
    m_settings = nullptr;
    m_profile = nullptr;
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

SettingsProvider& HolderRegistry::settings()
{
    return lazy(m_settings, [this] { return new SettingsProvider(daemon()); });
}

ProfileProvider& HolderRegistry::profile()
{
    return lazy(m_profile, [this] { return new ProfileProvider(daemon()); });
}

QStringList HolderRegistry::createdHolders() const
{
    QStringList names;
    for (const auto& holder : m_created)
        names << QString::fromLatin1(holder->metaObject()->className());
    return names;
}
