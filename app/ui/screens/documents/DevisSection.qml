import QtQuick
import QtQuick.Layouts
import Quorval

// One section of the document editor: a card with its small bold title,
// an optional control at the right of the title (`action`), a rule, then
// its content.
Card {
    id: section
    property string title: ""
    property Component action: null
    default property alias content: body.data

    Layout.fillWidth: true
    kind: "outlined"
    padding: 16

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Text {
                Layout.fillWidth: true
                text: section.title
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.onSurfaceVariant
            }
            Loader {
                active: section.action !== null
                sourceComponent: section.action
            }
        }
        Divider { Layout.fillWidth: true }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
