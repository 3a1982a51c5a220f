import QtQuick
import Quorval

// The keyboard focus indicator: a ring outside the control, shown only
// when the focus came from the keyboard.
Rectangle {
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    required property Item control
    anchors.fill: parent
    anchors.margins: -4
    radius: (parent.radius !== undefined ? parent.radius : 0) + 4
    color: "transparent"
    border.width: 3
    border.color: scheme.secondary
    visible: control.visualFocus
}
