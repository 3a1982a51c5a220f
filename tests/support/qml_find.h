#pragma once
// Finding a QML item by objectName through the item tree: the items a
// Repeater or a Loader makes have no QObject parent, so findChild misses them.

#include <QQuickItem>
#include <QString>

namespace QmlFind {

enum class Visibility { Any, VisibleOnly };

// The first item named `name` at or below `root` (depth first); with
// VisibleOnly, hidden subtrees are skipped.
inline QQuickItem* item(QQuickItem* root, const QString& name, Visibility visibility = Visibility::Any)
{
    if (!root || (visibility == Visibility::VisibleOnly && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = item(child, name, visibility))
            return found;
    }
    return nullptr;
}

} // namespace QmlFind
