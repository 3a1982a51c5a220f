#pragma once
// QML sees each state holder as a singleton of the module, handed out by the
// holder registry: the same instance the C++ side uses, owned by C++.

#include "core/providers/auth_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

template <class Holder>
Holder* exposeHolder(Holder& holder)
{
    QJSEngine::setObjectOwnership(&holder, QJSEngine::CppOwnership);
    return &holder;
}

struct AuthProviderForeign {
    Q_GADGET
    QML_FOREIGN(AuthProvider)
    QML_NAMED_ELEMENT(AuthProvider)
    QML_SINGLETON
public:
    static AuthProvider* create(QQmlEngine*, QJSEngine*)
    {
        return exposeHolder(HolderRegistry::instance().auth());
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
