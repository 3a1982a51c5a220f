import QtQuick
import QtQuick.Templates as T
import Quorval

// The floating action button of a screen, on primaryContainer: a 56-pixel
// square with its icon (40 pixels with `small`, for a secondary action
// above the main one), or, given a `text`, the extended pill with icon and
// label. `toolTip` names an icon-only button for the pointer and readers;
// `busy` shows a small progress in place of the icon.
T.Button {
    id: fab
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string iconName: "add"
    property string toolTip: ""
    property bool busy: false
    property bool small: false
    readonly property bool extended: text !== ""
    readonly property bool _small: small && !extended
    readonly property color _content: enabled ? fab.scheme.onPrimaryContainer : Theme.alpha(fab.scheme.onSurface, 0.38)

    implicitHeight: _small ? 40 : 56
    implicitWidth: extended ? implicitContentWidth + leftPadding + rightPadding : implicitHeight
    leftPadding: _small ? 8 : 16
    rightPadding: extended ? 20 : leftPadding
    font: Typography.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: extended ? text : toolTip

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !fab.busy
                name: fab.iconName
                size: 24
                color: fab._content
            }
            CircularProgress {
                objectName: "fabProgress"
                scheme: fab.scheme
                anchors.verticalCenter: parent.verticalCenter
                visible: fab.busy
                width: 24
                height: 24
                strokeWidth: 2.5
                color: fab._content
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: fab.extended
                text: fab.text
                textFormat: Text.PlainText
                font: fab.font
                color: fab._content
            }
        }
    }
    background: Item {
        Shadow { scheme: fab.scheme; anchors.fill: parent; radius: fab._small ? 12 : 16; level: 3 }
        Rectangle {
            anchors.fill: parent
            radius: fab._small ? 12 : 16
            color: fab.enabled ? fab.scheme.primaryContainer : Theme.alpha(fab.scheme.onSurface, 0.12)
            StateLayer { scheme: fab.scheme; control: fab; tint: fab.scheme.onPrimaryContainer }
            FocusRing { scheme: fab.scheme; control: fab }
        }
    }
    HoverToolTip {
        scheme: fab.scheme
        shown: fab.hovered && fab.toolTip !== ""
        text: fab.toolTip
    }
}
