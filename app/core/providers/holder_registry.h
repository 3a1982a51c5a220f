#pragma once
// The holder registry: every state holder of the application exists at most
// once, is created on the first request for it (ChatProvider eagerly, by
// build()), receives the holders it is made from at its creation, and lives
// until the registry is torn down at the end of the run. Holders are
// destroyed in the reverse order of their creation.

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

class AuthProvider;
class ThemeProvider;
class UiPrefsProvider;
class UpdateProvider;
class DaemonProvider;
class ChatProvider;
class SandboxProvider;
class SettingsProvider;
class SchedulerProvider;
class ProceduresProvider;
class ProfileProvider;
class CrmProvider;
class DevisProvider;
class CatalogueProvider;
class TresorerieProvider;
class CoffreProvider;
class ObservationProvider;

class HolderRegistry {
public:
    static HolderRegistry& instance();

    // Creates the eager holders. Called once by main after AuthProvider.
    void build();

    // Destroys every holder (end of the run; tests between cases).
    void tearDown();

    // In the order of the holder table.
    // The account holder comes first: main creates it before the registry
    // is built and hands it over; the registry then owns it and hands out
    // that same one (creating one itself only when none was handed over).
    void setAuth(std::unique_ptr<AuthProvider> auth);
    AuthProvider& auth();
    ThemeProvider& theme();
    UiPrefsProvider& uiPrefs();
    UpdateProvider& update();
    DaemonProvider& daemon();
    ChatProvider& chat();
    SandboxProvider& sandbox();
    SettingsProvider& settings();
    SchedulerProvider& scheduler();
    ProceduresProvider& procedures();
    ProfileProvider& profile();
    CrmProvider& crm();
    DevisProvider& devis();
    CatalogueProvider& catalogue();
    TresorerieProvider& tresorerie();
    CoffreProvider& coffre();
    ObservationProvider& observations();

    // The address UpdateProvider asks when the registry creates it (the
    // build's endpoint unless a test gives its own; empty: the build's).
    void setUpdateEndpoint(const QUrl& endpoint) { m_updateEndpoint = endpoint; }

    // Class names of the holders created so far, in creation order.
    QStringList createdHolders() const;

    ~HolderRegistry();

private:
    HolderRegistry() = default;

    template <class T, class Make>
    T& lazy(T*& slot, Make make)
    {
        if (!slot) {
            slot = make();
            m_created.push_back(std::unique_ptr<QObject>(slot));
        }
        return *slot;
    }

    std::vector<std::unique_ptr<QObject>> m_created;
    QUrl m_updateEndpoint;
    AuthProvider* m_auth = nullptr;
    ThemeProvider* m_theme = nullptr;
    UiPrefsProvider* m_uiPrefs = nullptr;
    UpdateProvider* m_update = nullptr;
    DaemonProvider* m_daemon = nullptr;
    ChatProvider* m_chat = nullptr;
    SandboxProvider* m_sandbox = nullptr;
    SettingsProvider* m_settings = nullptr;
    SchedulerProvider* m_scheduler = nullptr;
    ProceduresProvider* m_procedures = nullptr;
    ProfileProvider* m_profile = nullptr;
    CrmProvider* m_crm = nullptr;
    DevisProvider* m_devis = nullptr;
    CatalogueProvider* m_catalogue = nullptr;
    TresorerieProvider* m_tresorerie = nullptr;
    CoffreProvider* m_coffre = nullptr;
    ObservationProvider* m_observations = nullptr;
};
