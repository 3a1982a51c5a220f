import QtQuick
import QtQuick.Templates as T
import Quorval

// The Material 3 switch: a 52 × 32 track, the handle grows from 16 to 24
// when on (28 while pressed); an optional label on its left. `accent`
// colours the track when on (a brand's colour where a design names one).
T.Switch {
    id: control
    property color accent: Theme.primary
    implicitWidth: implicitIndicatorWidth + (text !== "" ? implicitContentWidth + spacing : 0) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    padding: 4
    spacing: 16
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    indicator: Rectangle {
        id: track
        implicitWidth: 52
        implicitHeight: 32
        x: control.text !== "" ? control.width - width - control.rightPadding : control.leftPadding
        y: (control.height - height) / 2
        radius: 16
        color: !control.enabled ? (control.checked ? Theme.alpha(Theme.onSurface, 0.12) : Theme.alpha(Theme.surfaceContainerHighest, 0.12))
             : control.checked ? control.accent : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: control.enabled ? Theme.outline : Theme.alpha(Theme.onSurface, 0.12)
        Behavior on color { ColorAnimation { duration: Motion.scaled(100) } }

        Rectangle {
            id: handleHalo
            width: 40
            height: 40
            radius: 20
            anchors.centerIn: handle
            color: control.checked ? control.accent : Theme.onSurface
            opacity: control.pressed ? 0.10 : control.visualFocus ? 0.10 : control.hovered ? 0.08 : 0
        }
        Rectangle {
            id: handle
            property real side: control.pressed ? 28 : control.checked ? 24 : 16
            width: side
            height: side
            radius: side / 2
            x: control.checked ? track.width - 16 - side / 2 : 16 - side / 2
            anchors.verticalCenter: parent.verticalCenter
            color: !control.enabled ? (control.checked ? Theme.surface : Theme.alpha(Theme.onSurface, 0.38))
                 : control.checked ? Theme.onPrimary : Theme.outline
            Behavior on x { NumberAnimation { duration: Motion.scaled(150); easing.type: Easing.OutCubic } }
            Behavior on side { NumberAnimation { duration: Motion.scaled(100) } }
            Icon {
                anchors.centerIn: parent
                visible: control.checked
                name: "check"
                size: 16
                color: control.enabled ? Theme.onPrimaryContainer : Theme.alpha(Theme.onSurface, 0.38)
            }
        }
        FocusRing { control: control }
    }

    contentItem: Text {
        leftPadding: 0
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: Typography.bodyLarge
        color: control.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
