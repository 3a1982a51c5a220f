import QtQuick
import QtQuick.Layouts
import Quorval

// One procedure of the list: its name with a menu (edit, delete), its
// category and first three tags, its preview and the age of its last
// update. A tap opens the detail sheet.
Card {
    id: card
    required property string procedureId
    required property string name
    required property string category
    required property var tags
    required property string preview
    required property string updatedLabel
    signal opened()
    signal editRequested()
    signal deleteRequested()

    objectName: "procedureCard_" + procedureId
    kind: "outlined"
    padding: 16
    topPadding: 8

    TapHandler { onTapped: card.opened() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "procedureName"
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            IconButton {
                objectName: "menuButton"
                iconName: "more_vert"
                text: "Options"
                onClicked: menu.popup()
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Pill { text: card.category; accent: true }
            Repeater {
                model: (card.tags || []).slice(0, 3)
                Pill { required property string modelData; text: modelData }
            }
        }

        Text {
            objectName: "procedurePreview"
            Layout.fillWidth: true
            visible: card.preview !== ""
            text: card.preview
            textFormat: Text.PlainText
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            visible: card.updatedLabel !== ""
            text: card.updatedLabel
            textFormat: Text.PlainText
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
            opacity: 0.8
        }
    }

    Menu {
        id: menu
        MenuItem {
            objectName: "editItem"
            text: "Modifier"
            iconName: "edit"
            onTriggered: card.editRequested()
        }
        MenuItem {
            objectName: "deleteItem"
            text: "Supprimer"
            iconName: "delete"
            tint: Theme.error
            onTriggered: card.deleteRequested()
        }
    }
}
