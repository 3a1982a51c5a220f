import QtQuick
import QtQuick.Templates as T
import Quorval

// The Material 3 check box: an 18-pixel box with a 2-pixel outline, filled
// with the primary colour and a check mark when ticked, inside a 40-pixel
// round state layer; an optional label on its right. Space toggles it.
T.CheckBox {
    id: control
    // The label's text starts after the box (its left padding).
    implicitWidth: (text !== "" ? implicitContentWidth : implicitIndicatorWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    padding: 0
    spacing: 4
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    indicator: Rectangle {
        id: halo
        implicitWidth: 40
        implicitHeight: 40
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 20
        color: "transparent"
        // Ticked: the layer takes the primary colour, as the box does.
        StateLayer { control: control; tint: control.checked ? Theme.primary : Theme.onSurface }

        Rectangle {
            id: box
            width: 18
            height: 18
            radius: 2
            anchors.centerIn: parent
            readonly property color ink: !control.enabled ? Theme.alpha(Theme.onSurface, 0.38) : Theme.primary
            color: control.checked ? ink : "transparent"
            border.width: control.checked ? 0 : 2
            border.color: !control.enabled ? Theme.alpha(Theme.onSurface, 0.38) : Theme.onSurfaceVariant
            Behavior on color { ColorAnimation { duration: Motion.scaled(100) } }

            Icon {
                anchors.centerIn: parent
                visible: control.checked
                name: "check"
                size: 16
                color: control.enabled ? Theme.onPrimary : Theme.surface
            }
            FocusRing { control: control }
        }
    }

    contentItem: Text {
        visible: control.text !== ""
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: Typography.bodyLarge
        color: control.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
