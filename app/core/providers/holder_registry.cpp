#include "holder_registry.h"

#include "daemon_provider.h"
#include "theme_provider.h"
#include "ui_prefs_provider.h"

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
    m_theme = nullptr;
    m_uiPrefs = nullptr;
    m_daemon = nullptr;
}

ThemeProvider& HolderRegistry::theme()
{
    return lazy(m_theme, [] { return new ThemeProvider(); });
}

UiPrefsProvider& HolderRegistry::uiPrefs()
{
    return lazy(m_uiPrefs, [] { return new UiPrefsProvider(); });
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
