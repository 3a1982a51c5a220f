import QtQuick
import QtQuick.Templates as T
import Quorval

// A container of related content: kind "filled" (the default, on
// surfaceContainerHighest), "outlined" or "elevated" (surfaceContainerLow
// with a soft shadow). Content goes inside like in any Pane.
T.Pane {
    id: card
    property string kind: "filled"
    property real radius: 12

    padding: 16
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: card.radius
            visible: card.kind === "elevated"
        }
        Rectangle {
            anchors.fill: parent
            radius: card.radius
            color: card.kind === "outlined" ? Theme.surface
                 : card.kind === "elevated" ? Theme.surfaceContainerLow
                 : Theme.surfaceContainerHighest
            border.width: card.kind === "outlined" ? 1 : 0
            border.color: Theme.outlineVariant
        }
    }
}
