import QtQuick
import QtQuick.Layouts
import Quorval

// The header of a group of cards: its icon in a small tinted square, its
// title in capitals, and a thin line to the end of the row.
RowLayout {
    id: header
    property string iconName: ""
    property string title: ""
    spacing: 10

    Rectangle {
        Layout.preferredWidth: 26
        Layout.preferredHeight: 26
        radius: 7
        color: Theme.primaryContainer
        Icon {
            anchors.centerIn: parent
            name: header.iconName
            size: 16
            color: Theme.onPrimaryContainer
        }
    }
    Text {
        text: header.title.toUpperCase()
        textFormat: Text.PlainText
        font.family: Typography.family
        font.pixelSize: 12
        font.weight: Font.Black
        font.letterSpacing: 1.2
        color: Theme.primary
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.outlineVariant
    }
}
