import QtQuick
import QtQuick.Layouts
import Quorval

// One chart of the CRM's charts view: an outlined card with the chart's
// title above it.
Card {
    id: card
    property string title: ""
    default property alias body: content.data

    kind: "outlined"
    padding: 16

    ColumnLayout {
        id: content
        width: card.availableWidth
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "chartTitle"
            Layout.fillWidth: true
            text: card.title
            elide: Text.ElideRight
            font.family: Typography.titleSmall.family
            font.pixelSize: Typography.titleSmall.pixelSize
            font.bold: true
            color: Theme.onSurface
        }
    }
}
