import QtQuick
import QtQuick.Layouts
import Quorval

// A card of the contact page: an optional header (its icon and title in
// the primary colour, and items at its right put in `trailing`), then the
// content.
Card {
    id: card
    property string iconName: ""
    property string title: ""
    property alias trailing: trailingRow.data
    default property alias body: content.data

    kind: "outlined"
    padding: 16

    ColumnLayout {
        id: content
        width: card.availableWidth
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            visible: card.title !== ""
            spacing: 8
            Icon {
                visible: card.iconName !== ""
                name: card.iconName || "info"
                filled: false
                size: 20
                color: Theme.primary
            }
            Text {
                textFormat: Text.PlainText
                objectName: "sectionTitle"
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.bold: true
                color: Theme.primary
            }
            RowLayout {
                id: trailingRow
                spacing: 0
            }
        }
    }
}
