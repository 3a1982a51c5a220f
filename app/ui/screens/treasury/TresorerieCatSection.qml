import QtQuick
import QtQuick.Layouts
import Quorval

// One direction of the month's breakdown: a coloured marker, the title and
// the section's total, then the categories as share bars.
ColumnLayout {
    id: section
    property string title: ""
    property color color
    property var rows: []
    property string total: ""
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Rectangle { implicitWidth: 3; implicitHeight: 14; radius: 2; color: section.color }
        Text {
            text: section.title
            textFormat: Text.PlainText
            font.family: Typography.labelLarge.family
            font.pixelSize: Typography.labelLarge.pixelSize
            font.bold: true
            color: Theme.onSurface
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "sectionTotal"
            text: section.total
            textFormat: Text.PlainText
            font.family: Typography.labelLarge.family
            font.pixelSize: Typography.labelLarge.pixelSize
            font.bold: true
            color: section.color
        }
    }
    ShareBars {
        Layout.fillWidth: true
        rows: section.rows
        color: section.color
    }
}
