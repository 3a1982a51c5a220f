import QtQuick
import QtQuick.Templates as T
import Quorval

// A choice chip of the CRM's forms and sheets: selected, it is filled with
// its colour at 20 % and bordered with it; otherwise only outlined.
T.AbstractButton {
    id: chip
    property color tint: Theme.primary
    property bool selected: false
    property int fontSize: 13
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
        font.pixelSize: chip.fontSize
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
    }
    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.alpha(chip.tint, 0.2) : "transparent"
        border.width: 1
        border.color: chip.selected ? chip.tint : Theme.outlineVariant
        StateLayer { control: chip; tint: chip.tint }
        FocusRing { control: chip }
    }
}
