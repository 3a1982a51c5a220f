import QtQuick
import QtQuick.Templates as T
import Quorval

// The extended floating action button: 56 high, 16-pixel corners on
// primaryContainer, an icon (or `busy`: a small progress in its place) and a
// label. Place it over the content, 16 pixels from the bottom right corner.
T.Button {
    id: control
    property string iconName: ""
    property bool busy: false
    property string tooltip: ""

    implicitHeight: 56
    implicitWidth: Math.max(80, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: 16
    rightPadding: 20
    font: Typography.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    readonly property color shownContent: enabled ? Theme.onPrimaryContainer : Theme.alpha(Theme.onSurface, 0.38)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                Icon {
                    visible: !control.busy
                    name: control.iconName
                    size: 24
                    color: control.shownContent
                }
                CircularProgress {
                    objectName: "fabProgress"
                    visible: control.busy
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    strokeWidth: 2.5
                    color: control.shownContent
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.shownContent
            }
        }
    }
    background: Item {
        implicitHeight: 56
        Shadow { anchors.fill: parent; radius: 16; level: control.hovered ? 4 : 3 }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: control.enabled ? Theme.primaryContainer : Theme.alpha(Theme.onSurface, 0.12)
            StateLayer { control: control; tint: Theme.onPrimaryContainer }
            FocusRing { control: control }
        }
    }
    Tooltip {
        text: control.tooltip
        visible: control.hovered && control.tooltip !== ""
    }
}
