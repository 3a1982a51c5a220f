import QtQuick
import Quorval

// The Material state layer over a control's container: the content colour
// at 8 % while hovered, 10 % while focused or pressed.
Rectangle {
    id: layer
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    required property Item control
    property color tint: layer.scheme.onSurface
    anchors.fill: parent
    radius: parent.radius !== undefined ? parent.radius : 0
    color: tint
    opacity: !control.enabled ? 0
           : control.pressed || control.down ? 0.10
           : control.visualFocus ? 0.10
           : control.hovered ? 0.08 : 0
    Behavior on opacity { NumberAnimation { duration: Motion.scaled(90) } }
}
