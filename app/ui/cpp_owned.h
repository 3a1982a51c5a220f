#pragma once
// QML singletons handed out from C++: the engine must never delete them.

#include <QJSEngine>

template <class T>
T* cppOwned(T& object)
{
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}
