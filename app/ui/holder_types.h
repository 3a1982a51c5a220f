/*
 * Registers classes declared in the provider headers with the QML type system. The wrapper structs
 * hold no data and are never instantiated here: they carry registration macros and, for a
 * singleton, a static create(). When an engine first uses a singleton's name it calls create(),
 * which fetches the holder from HolderRegistry and passes it through cppOwned() on its way to the
 * engine. The types without a create() are not singletons: QML receives their instances from
 * elsewhere.
 */
#pragma once
// QML sees each state holder as a singleton of the module, handed out by the
// holder registry: the same instance the C++ side uses, owned by C++.
// One wrapper per holder, in the order of the holder table.

#include "core/providers/auth_provider.h"
#include "core/providers/catalogue_provider.h"
#include "core/providers/chat_provider.h"
#include "core/providers/coffre_provider.h"
#include "core/providers/crm_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/observation_provider.h"
#include "core/providers/procedures_provider.h"
#include "core/providers/profile_provider.h"
#include "core/providers/sandbox_provider.h"
#include "core/providers/scheduler_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "core/providers/ui_prefs_provider.h"
#include "core/providers/update_provider.h"

#include "ui/cpp_owned.h"

#include <QtQml/qqml.h>

// QML_FOREIGN makes the other QML macros apply to AuthProvider instead of this struct. It needs
// the complete type, so a new wrapper also needs its provider's header included above.
struct AuthProviderForeign {
    // Q_GADGET lets moc read the macros of a struct that is no QObject. It also ends in a private
    // section, so the `public:` below is needed even in a struct: without it the registration
    // could not reach create().
    Q_GADGET
    QML_FOREIGN(AuthProvider)
    QML_NAMED_ELEMENT(AuthProvider)
    QML_SINGLETON
public:
    // The engine looks for a factory of exactly this name and signature. Both arguments stay
    // unused because the holder does not depend on who asks: a second engine runs create() again
    // and gets the same object.
    static AuthProvider* create(QQmlEngine*, QJSEngine*)
    {
        // Without C++ ownership the engine would delete the holder on its own destruction, leaving
        // the registry's other users with a dangling pointer.
        return cppOwned(HolderRegistry::instance().auth());
    }
};

struct ThemeProviderForeign {
    Q_GADGET
    QML_FOREIGN(ThemeProvider)
    QML_NAMED_ELEMENT(ThemeProvider)
    QML_SINGLETON
public:
    static ThemeProvider* create(QQmlEngine*, QJSEngine*)
    {
        // Runs at the first use of the name in QML, not at registration, so importing the module
        // does not by itself ask the registry for the holder.
        return cppOwned(HolderRegistry::instance().theme());
    }
};

struct UiPrefsProviderForeign {
    Q_GADGET
    QML_FOREIGN(UiPrefsProvider)
    QML_NAMED_ELEMENT(UiPrefsProvider)
    QML_SINGLETON
public:
    static UiPrefsProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().uiPrefs());
    }
};

struct UpdateProviderForeign {
    Q_GADGET
    QML_FOREIGN(UpdateProvider)
    QML_NAMED_ELEMENT(UpdateProvider)
    QML_SINGLETON
public:
    static UpdateProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().update());
    }
};

struct DaemonProviderForeign {
    Q_GADGET
    QML_FOREIGN(DaemonProvider)
    QML_NAMED_ELEMENT(DaemonProvider)
    QML_SINGLETON
public:
    static DaemonProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().daemon());
    }
};

struct ChatProviderForeign {
    Q_GADGET
    QML_FOREIGN(ChatProvider)
    QML_NAMED_ELEMENT(ChatProvider)
    QML_SINGLETON
public:
    static ChatProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().chat());
    }
};

// The type of ChatProvider.messages, known to QML but not created there.
struct ChatMessageModelForeign {
    // An anonymous type cannot be named in QML, but its properties and methods are known, so
    // bindings that go through the provider's property can be resolved.
    Q_GADGET
    QML_FOREIGN(ChatMessageModel)
    QML_ANONYMOUS
};

struct SandboxProviderForeign {
    Q_GADGET
    QML_FOREIGN(SandboxProvider)
    QML_NAMED_ELEMENT(SandboxProvider)
    QML_SINGLETON
public:
    // An engine can only use a singleton that lives in its own thread, so the holder must belong
    // to the thread of the engine calling this.
    static SandboxProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().sandbox());
    }
};

struct SettingsProviderForeign {
    Q_GADGET
    QML_FOREIGN(SettingsProvider)
    QML_NAMED_ELEMENT(SettingsProvider)
    QML_SINGLETON
public:
    static SettingsProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().settings());
    }
};

struct SchedulerProviderForeign {
    Q_GADGET
    QML_FOREIGN(SchedulerProvider)
    QML_NAMED_ELEMENT(SchedulerProvider)
    QML_SINGLETON
public:
    static SchedulerProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().scheduler());
    }
};

// QML files write the name given to QML_NAMED_ELEMENT, so changing that name breaks them; the
// struct's own name can change freely.
struct ProceduresProviderForeign {
    Q_GADGET
    QML_FOREIGN(ProceduresProvider)
    QML_NAMED_ELEMENT(ProceduresProvider)
    QML_SINGLETON
public:
    static ProceduresProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().procedures());
    }
};

struct ProfileProviderForeign {
    Q_GADGET
    QML_FOREIGN(ProfileProvider)
    QML_NAMED_ELEMENT(ProfileProvider)
    QML_SINGLETON
public:
    static ProfileProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().profile());
    }
};

struct CrmProviderForeign {
    Q_GADGET
    QML_FOREIGN(CrmProvider)
    QML_NAMED_ELEMENT(CrmProvider)
    QML_SINGLETON
public:
    static CrmProvider* create(QQmlEngine*, QJSEngine*) { return cppOwned(HolderRegistry::instance().crm()); }
};

// The type of CrmProvider.filteredModel, known to QML but not created there.
struct CrmContactModelForeign {
    // No create() here: the instance comes with the provider's property, so its lifetime is not
    // settled in this wrapper.
    Q_GADGET
    QML_FOREIGN(CrmContactModel)
    QML_ANONYMOUS
};

struct DevisProviderForeign {
    Q_GADGET
    QML_FOREIGN(DevisProvider)
    QML_NAMED_ELEMENT(DevisProvider)
    QML_SINGLETON
public:
    static DevisProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().devis());
    }
};

struct CatalogueProviderForeign {
    Q_GADGET
    QML_FOREIGN(CatalogueProvider)
    QML_NAMED_ELEMENT(CatalogueProvider)
    QML_SINGLETON
public:
    static CatalogueProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().catalogue());
    }
};

struct CoffreProviderForeign {
    Q_GADGET
    QML_FOREIGN(CoffreProvider)
    QML_NAMED_ELEMENT(CoffreProvider)
    QML_SINGLETON
public:
    static CoffreProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().coffre());
    }
};

struct TresorerieProviderForeign {
    Q_GADGET
    QML_FOREIGN(TresorerieProvider)
    QML_NAMED_ELEMENT(TresorerieProvider)
    QML_SINGLETON
public:
    static TresorerieProvider* create(QQmlEngine*, QJSEngine*)
    {
        return cppOwned(HolderRegistry::instance().tresorerie());
    }
};

struct ObservationProviderForeign {
    Q_GADGET
    QML_FOREIGN(ObservationProvider)
    QML_NAMED_ELEMENT(ObservationProvider)
    QML_SINGLETON
public:
    static ObservationProvider* create(QQmlEngine*, QJSEngine*)
    {
        // This accessor is plural, unlike the class name.
        return cppOwned(HolderRegistry::instance().observations());
    }
};

// One finding as a QML value ("obs.title", "obs.isCritical").
struct ObservationForeign {
    // A value type is handed to QML as a value, not as a shared object, so it needs neither a
    // factory nor an owner. Its QML name must begin with a lower case letter.
    Q_GADGET
    QML_FOREIGN(Observation)
    QML_VALUE_TYPE(observation)
};
