import QtQuick
import Quorval

// The keyboard focus indicator: a ring outside the control, shown only
// when the focus came from the keyboard.
Rectangle {
    required property Item control
    anchors.fill: parent
    anchors.margins: -4
    radius: (parent.radius !== undefined ? parent.radius : 0) + 4
    color: "transparent"
    border.width: 3
    border.color: Theme.secondary
    visible: control.visualFocus
}
