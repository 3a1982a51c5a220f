import QtQuick
import QtQuick.Layouts
import Quorval

// A section's title in the PDF import dialog: a small icon and the title in
// the primary colour.
RowLayout {
    property string iconName
    property string title

    Layout.fillWidth: true
    spacing: 8
    Icon { name: parent.iconName; filled: false; size: 18; color: Theme.primary }
    Text {
        Layout.fillWidth: true
        text: parent.title
        textFormat: Text.PlainText
        font.family: Typography.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.primary
    }
}
