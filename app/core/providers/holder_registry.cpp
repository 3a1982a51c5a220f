/*
 * Each accessor passes its own raw pointer slot to lazy(), which makes the holder if the slot is
 * null and appends it to m_created, the list that owns it. A factory that needs other holders
 * calls their accessors first, so dependencies enter m_created earlier and are destroyed later
 * than what uses them. setAuth() has to run before the first auth() call to have an effect.
 */
#include "holder_registry.h"

#include "auth_provider.h"
#include "catalogue_provider.h"
#include "chat_provider.h"
#include "coffre_provider.h"
#include "crm_provider.h"
#include "daemon_provider.h"
#include "devis_provider.h"
#include "observation_provider.h"
#include "procedures_provider.h"
#include "profile_provider.h"
#include "sandbox_provider.h"
#include "scheduler_provider.h"
#include "settings_provider.h"
#include "theme_provider.h"
#include "tresorerie_provider.h"
#include "ui_prefs_provider.h"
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
    // Making the chat holder also makes the daemon holder, since its factory calls daemon().
    chat();
}

void HolderRegistry::tearDown()
{
    // Popped from the back one at a time, because the destruction order of a vector's elements is
    // not one to rely on.
    while (!m_created.empty())
        m_created.pop_back();
    // Cleared so that a later accessor call makes a new holder instead of returning a destroyed
    // one; m_updateEndpoint is kept.
    m_auth = nullptr;
    m_theme = nullptr;
    m_uiPrefs = nullptr;
    m_update = nullptr;
    m_daemon = nullptr;
    m_chat = nullptr;
    m_sandbox = nullptr;
    m_settings = nullptr;
    m_scheduler = nullptr;
    m_procedures = nullptr;
    m_profile = nullptr;
    m_crm = nullptr;
    m_devis = nullptr;
    m_catalogue = nullptr;
    m_tresorerie = nullptr;
    m_coffre = nullptr;
    m_observations = nullptr;
}

// The accessors follow the order of the holder table.

void HolderRegistry::setAuth(std::unique_ptr<AuthProvider> auth)
{
    // The first account holder stays: a second one, or one arriving after auth() made its own, is
    // destroyed with the argument.
    if (m_auth || !auth)
        return;
    m_auth = auth.get();
    // Put at the front rather than appended, so it is destroyed last even if other holders already
    // exist.
    m_created.insert(m_created.begin(), std::move(auth));
}

AuthProvider& HolderRegistry::auth()
{
    return lazy(m_auth, [] { return new AuthProvider(); });
}

ThemeProvider& HolderRegistry::theme()
{
    return lazy(m_theme, [] { return new ThemeProvider(); });
}

UiPrefsProvider& HolderRegistry::uiPrefs()
{
    return lazy(m_uiPrefs, [] { return new UiPrefsProvider(); });
}

UpdateProvider& HolderRegistry::update()
{
    return lazy(m_update, [this] {
        // The endpoint is read only here, so setting it later has no effect until a teardown.
        auto* provider = new UpdateProvider(
            m_updateEndpoint.isEmpty() ? UpdateProvider::defaultEndpoint() : m_updateEndpoint);
        provider->checkForUpdate(); // the one check of the run, not awaited
        return provider;
    });
}

DaemonProvider& HolderRegistry::daemon()
{
    return lazy(m_daemon, [] { return new DaemonProvider(); });
}

ChatProvider& HolderRegistry::chat()
{
    // daemon() returns before lazy() appends the chat holder, so the daemon outlives it.
    return lazy(m_chat, [this] { return new ChatProvider(daemon()); });
}

SandboxProvider& HolderRegistry::sandbox()
{
    return lazy(m_sandbox, [this] { return new SandboxProvider(daemon()); });
}

SettingsProvider& HolderRegistry::settings()
{
    return lazy(m_settings, [this] { return new SettingsProvider(daemon()); });
}

SchedulerProvider& HolderRegistry::scheduler()
{
    return lazy(m_scheduler, [this] { return new SchedulerProvider(daemon()); });
}

ProceduresProvider& HolderRegistry::procedures()
{
    return lazy(m_procedures, [this] { return new ProceduresProvider(daemon()); });
}

ProfileProvider& HolderRegistry::profile()
{
    return lazy(m_profile, [this] { return new ProfileProvider(daemon()); });
}

CrmProvider& HolderRegistry::crm()
{
    return lazy(m_crm, [this] { return new CrmProvider(daemon()); });
}

DevisProvider& HolderRegistry::devis()
{
    return lazy(m_devis, [this] { return new DevisProvider(daemon()); });
}

CatalogueProvider& HolderRegistry::catalogue()
{
    return lazy(m_catalogue, [this] { return new CatalogueProvider(daemon()); });
}

TresorerieProvider& HolderRegistry::tresorerie()
{
    return lazy(m_tresorerie, [this] { return new TresorerieProvider(daemon()); });
}

CoffreProvider& HolderRegistry::coffre()
{
    return lazy(m_coffre, [this] { return new CoffreProvider(daemon()); });
}

ObservationProvider& HolderRegistry::observations()
{
    return lazy(m_observations, [this] {
        // The holders it reads, made first in the order of the holder table.
        CrmProvider& contacts = crm();
        // Separate statements fix the creation order; as constructor arguments, the calls could
        // run in any order.
        DevisProvider& documents = devis();
        TresorerieProvider& ledger = tresorerie();
        return new ObservationProvider(documents, ledger, contacts);
    });
}

QStringList HolderRegistry::createdHolders() const
{
    QStringList names;
    // A handed-over account holder is listed first, wherever it came in time.
    for (const auto& holder : m_created)
        names << QString::fromLatin1(holder->metaObject()->className());
    return names;
}
