import QtQuick
import QtQuick.Templates as T
import Quorval

// Common ground of the kit's buttons; use FilledButton, TonalButton,
// OutlinedButton or TextButton. A screen may override containerColor,
// contentColor, radius and implicitHeight where a design asks for it.
T.Button {
    id: control
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme

    property string iconName: ""
    property bool iconFilled: true
    property bool iconTrailing: false
    property color containerColor: "transparent"
    property color contentColor: control.scheme.primary
    property color borderColor: "transparent"
    property real radius: height / 2
    // While set, a small progress indicator stands in place of the icon.
    property bool busy: false

    readonly property color shownContent: enabled ? contentColor : Theme.alpha(control.scheme.onSurface, 0.38)

    implicitHeight: 40
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: (iconName !== "" || busy) && !iconTrailing ? 16 : 24
    rightPadding: iconName !== "" && iconTrailing ? 16 : 24
    font: Typography.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: control.iconTrailing ? Qt.RightToLeft : Qt.LeftToRight
            // Made while busy only: most buttons never are, and an
            // indicator is a shape with its animations.
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: control.busy
                visible: active
                sourceComponent: CircularProgress {
                    objectName: "busyIndicator"
                    scheme: control.scheme
                    width: 18
                    height: 18
                    strokeWidth: 2
                    color: control.shownContent
                }
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== "" && !control.busy
                name: control.iconName
                filled: control.iconFilled
                size: 18
                color: control.shownContent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.shownContent
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: control.radius
        color: control.enabled ? control.containerColor
             : (control.containerColor.a > 0 ? Theme.alpha(control.scheme.onSurface, 0.12) : "transparent")
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.enabled ? control.borderColor : Theme.alpha(control.scheme.onSurface, 0.12)
        StateLayer { scheme: control.scheme; control: control; tint: control.contentColor }
        FocusRing { scheme: control.scheme; control: control }
    }
}
