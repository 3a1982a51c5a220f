#pragma once
// QML sees each state holder as a singleton of the module, handed out by the
// holder registry: the same instance the C++ side uses, owned by C++.

#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/profile_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/update_provider.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

template <class Holder>
Holder* exposeHolder(Holder& holder)
{
    QJSEngine::setObjectOwnership(&holder, QJSEngine::CppOwnership);
    return &holder;
}

struct UpdateProviderForeign {
    Q_GADGET
    QML_FOREIGN(UpdateProvider)
    QML_NAMED_ELEMENT(UpdateProvider)
    QML_SINGLETON
public:
    static UpdateProvider* create(QQmlEngine*, QJSEngine*)
    {
        return exposeHolder(HolderRegistry::instance().update());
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
        return exposeHolder(HolderRegistry::instance().daemon());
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
        return exposeHolder(HolderRegistry::instance().settings());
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
        return exposeHolder(HolderRegistry::instance().profile());
    }
};
