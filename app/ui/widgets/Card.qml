import QtQuick
import QtQuick.Templates as T
import Quorval

// A container of related content: kind "filled" (the default, on
// surfaceContainerHighest), "outlined" or "elevated" (surfaceContainerLow
// with a soft shadow). Content goes inside like in any Pane.
T.Pane {
    id: card
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string kind: "filled"
    property real radius: 12

    padding: 16
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Item {
        Shadow {
            scheme: card.scheme
            anchors.fill: parent
            radius: card.radius
            visible: card.kind === "elevated"
        }
        Rectangle {
            anchors.fill: parent
            radius: card.radius
            color: card.kind === "outlined" ? card.scheme.surface
                 : card.kind === "elevated" ? card.scheme.surfaceContainerLow
                 : card.scheme.surfaceContainerHighest
            border.width: card.kind === "outlined" ? 1 : 0
            border.color: card.scheme.outlineVariant
        }
    }
}
