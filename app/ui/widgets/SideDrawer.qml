import QtQuick
import QtQuick.Templates as T
import Quorval

// A modal navigation drawer that slides in from the left or right edge of
// the window (`edge`) over a scrim, on surfaceContainerLow, `width` wide.
// It opens with open(), or by dragging from its edge while `interactive`.
T.Drawer {
    id: drawer
    parent: T.Overlay.overlay
    width: Math.min(300, (parent ? parent.width : 360) - 56)
    height: parent ? parent.height : 0
    modal: true
    dim: true

    enter: Transition { SmoothedAnimation { velocity: 5 } }
    exit: Transition { SmoothedAnimation { velocity: 5 } }

    // A dark theme needs a deeper shade for the page behind to recede.
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, Theme.dark ? 0.6 : 0.32) }

    background: Item {
        Shadow { anchors.fill: parent; radius: 0; level: 1 }
        Rectangle { anchors.fill: parent; color: Theme.surfaceContainerLow }
    }
}
