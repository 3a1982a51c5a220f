import QtQuick
import QtQuick.Templates as T
import Quorval

// A pop-up menu of MenuItems on surfaceContainer: menu.popup() opens it at
// the pointer, menu.open() at its x and y in its parent.
T.Menu {
    id: menu
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    topPadding: 8
    bottomPadding: 8
    margins: 8

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(120) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(75) } }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: false
        clip: true
        currentIndex: menu.currentIndex
    }
    background: Item {
        implicitWidth: 180
        implicitHeight: 48
        Shadow { anchors.fill: parent; radius: 4; level: 2 }
        Rectangle { anchors.fill: parent; radius: 4; color: Theme.surfaceContainer }
    }
}
