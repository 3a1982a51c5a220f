import QtQuick
import QtQuick.Layouts
import Quorval

// One sandbox file in the explorer: its icon, its name, its date and size,
// and the four actions. A click elsewhere on the card previews it.
Card {
    id: card
    property string name
    property string details
    property string iconName
    property color iconColor
    signal preview()
    signal open()
    signal download()
    signal remove()

    kind: "outlined"
    padding: 8
    leftPadding: 12
    hoverEnabled: true

    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: Qt.rgba(card.iconColor.r, card.iconColor.g, card.iconColor.b, 0.14)
            TapHandler { onTapped: card.preview() }
            Icon {
                anchors.centerIn: parent
                name: card.iconName
                size: 24
                color: card.iconColor
            }
        }
        ColumnLayout {
            objectName: "fileText"
            Layout.fillWidth: true
            spacing: 2
            // The buttons beside take their own clicks; the rest previews.
            TapHandler { onTapped: card.preview() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            Text {
                objectName: "fileName"
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Text {
                objectName: "fileDetails"
                Layout.fillWidth: true
                text: card.details
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "previewButton"
            iconName: "visibility"
            iconFilled: false
            toolTip: "Aperçu"
            onClicked: card.preview()
        }
        IconButton {
            objectName: "openButton"
            iconName: "open_in_new"
            toolTip: "Ouvrir"
            onClicked: card.open()
        }
        IconButton {
            objectName: "downloadButton"
            iconName: "download"
            toolTip: "Télécharger"
            onClicked: card.download()
        }
        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            iconFilled: false
            toolTip: "Supprimer"
            contentColor: Theme.error
            onClicked: card.remove()
        }
    }
}
