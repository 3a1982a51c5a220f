import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A modal bottom sheet: slides up from the bottom edge with a drag handle,
// 28-pixel top corners on surfaceContainerLow, at most 640 wide; dragging
// it down or a press on the scrim closes it.
T.Drawer {
    id: sheet
    default property alias body: content.data

    parent: T.Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? Math.min(640, parent.width) : 640
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(implicitHeight, parent ? parent.height * 0.9 : implicitHeight)
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    modal: true
    topPadding: 8
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 24

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.32) }

    background: Rectangle {
        color: Theme.surfaceContainerLow
        radius: 28
        // Square off the bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: ColumnLayout {
        spacing: 16
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            Layout.bottomMargin: 8
            width: 32
            height: 4
            radius: 2
            color: Theme.alpha(Theme.onSurfaceVariant, 0.4)
        }
        ColumnLayout {
            id: content
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
