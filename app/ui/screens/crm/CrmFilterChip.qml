import QtQuick
import QtQuick.Templates as T
import Quorval

// One status chip of the filter bar, in its status's colour: filled and
// bold when selected, only outlined otherwise (the change takes 150 ms).
T.AbstractButton {
    id: chip
    property color tint: Theme.primary
    property bool selected: false
    signal tapped()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 32
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text
    Accessible.checked: selected
    onClicked: tapped()

    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: chip.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Typography.family
        font.pixelSize: 13
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.selected ? chip.tint : Theme.onSurfaceVariant
        Behavior on color { ColorAnimation { duration: Motion.scaled(150) } }
    }
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.alpha(chip.tint, 0.15) : "transparent"
        border.width: chip.selected ? 1.2 : 1
        border.color: Theme.alpha(chip.tint, chip.selected ? 0.5 : 0.2)
        Behavior on color { ColorAnimation { duration: Motion.scaled(150) } }
        StateLayer { control: chip; tint: chip.tint; radius: height / 2 }
        FocusRing { control: chip }
    }
}
