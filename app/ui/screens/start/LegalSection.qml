import QtQuick
import QtQuick.Layouts
import Quorval

// One card of the legal notice: icon and title, a divider, label/value
// rows, then a body text.
Card {
    id: section
    property string iconName: ""
    property string title: ""
    // [{ label: "...", value: "..." }, ...]
    property var items: []
    property string body: ""

    Layout.fillWidth: true
    kind: "outlined"
    padding: 20

    ColumnLayout {
        width: parent.width
        spacing: 12

        // Both top-aligned: a wrapping title can report two lines during the
        // first layout pass, which would push a centred icon below its text.
        RowLayout {
            spacing: 10
            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                name: section.iconName
                filled: false
                size: 18
                color: Theme.primary
            }
            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: section.title
                font.family: Typography.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
        }
        Divider { Layout.fillWidth: true }

        Repeater {
            model: section.items
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 12
                Text {
                    Layout.preferredWidth: 110
                    Layout.alignment: Qt.AlignTop
                    text: modelData.label
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.value
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    lineHeight: 1.3
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: section.body !== ""
            text: section.body
            font: Typography.bodySmall
            lineHeight: 1.6
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
}
