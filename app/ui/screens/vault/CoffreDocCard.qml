import QtQuick
import QtQuick.Layouts
import Quorval

// One vault document: its file-type tile, its name with the extension's
// badge, its category, date and size, its notes and tags, and the menu of
// its actions. A tap on the tile or the text opens the document.
Card {
    id: card
    required property var document
    required property string docId
    required property string nom
    required property string extensionText
    required property string iconName
    required property string categorieLabel
    required property string categorieIcon
    required property string dateText
    required property string tailleText
    required property string notes
    required property var tags
    signal openRequested()
    signal editRequested()
    signal downloadRequested()
    signal deleteRequested()

    objectName: "docCard_" + docId
    kind: "outlined"
    padding: 10
    leftPadding: 10
    hoverEnabled: true

    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            objectName: "docTile"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 52
            Layout.alignment: Qt.AlignTop
            radius: 10
            color: Theme.alpha(Theme.primaryContainer, 0.35)
            TapHandler { onTapped: card.openRequested() }
            Icon {
                objectName: "docIcon"
                anchors.centerIn: parent
                name: card.iconName
                filled: false
                size: 26
                color: Theme.primary
            }
        }
        ColumnLayout {
            objectName: "docText"
            Layout.fillWidth: true
            spacing: 4
            TapHandler { onTapped: card.openRequested() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "docName"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: card.nom
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Typography.family
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Rectangle {
                    visible: card.extensionText !== ""
                    implicitWidth: extension.implicitWidth + 10
                    implicitHeight: extension.implicitHeight + 4
                    radius: 4
                    color: Theme.secondaryContainer
                    Text {
                        id: extension
                        objectName: "docExtension"
                        anchors.centerIn: parent
                        text: card.extensionText
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 10
                        font.bold: true
                        color: Theme.onSecondaryContainer
                    }
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Icon { name: card.categorieIcon; filled: false; size: 14; color: Theme.outline }
                Text {
                    objectName: "docCategorie"
                    text: card.categorieLabel
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.outline
                }
                Icon {
                    Layout.leftMargin: 8
                    name: "calendar_today"
                    filled: false
                    size: 14
                    color: Theme.outline
                }
                Text {
                    objectName: "docDate"
                    text: card.dateText
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.outline
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "docSize"
                    text: card.tailleText
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.outline
                }
            }
            Text {
                objectName: "docNotes"
                Layout.fillWidth: true
                visible: card.notes !== ""
                text: card.notes
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            Flow {
                objectName: "docTags"
                Layout.fillWidth: true
                visible: card.tags.length > 0
                spacing: 4
                Repeater {
                    model: card.tags
                    Rectangle {
                        required property string modelData
                        implicitWidth: tagText.implicitWidth + 12
                        implicitHeight: tagText.implicitHeight + 4
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.outlineVariant
                        Text {
                            id: tagText
                            objectName: "docTag"
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font.family: Typography.family
                            font.pixelSize: 11
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
        IconButton {
            objectName: "docMenuButton"
            Layout.alignment: Qt.AlignTop
            iconName: "more_vert"
            toolTip: "Actions"
            onClicked: menu.open()
            Menu {
                id: menu
                objectName: "docMenu"
                y: parent.height
                MenuItem {
                    objectName: "openItem"
                    text: "Ouvrir"
                    iconName: "open_in_new"
                    onTriggered: card.openRequested()
                }
                MenuItem {
                    objectName: "editItem"
                    text: "Modifier"
                    iconName: "edit"
                    onTriggered: card.editRequested()
                }
                MenuItem {
                    objectName: "downloadItem"
                    text: "Télécharger"
                    iconName: "download"
                    onTriggered: card.downloadRequested()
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
    }
}
