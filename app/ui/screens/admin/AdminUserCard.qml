import QtQuick
import QtQuick.Layouts
import Quorval

// One account of the administration list: dimmed, struck through and
// marked "Supprimé" once deleted; otherwise with its delete button.
Card {
    id: card
    required property var modelData
    required property int index
    signal deleteRequested(string uid, string label)

    readonly property bool deleted: modelData.deleted
    objectName: "userCard_" + modelData.uid
    kind: "outlined"
    opacity: deleted ? 0.45 : 1
    padding: 12

    RowLayout {
        width: parent.width
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.deleted ? Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 40 / 255) : Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: card.deleted ? "delete_forever" : "person"
                size: 22
                color: card.deleted ? Theme.outline : Theme.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "userLabel"
                Layout.fillWidth: true
                text: card.modelData.label
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 15
                font.weight: Font.Medium
                font.strikeout: card.deleted
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "userCreated"
                text: card.modelData.created
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Rectangle {
            objectName: "deletedChip"
            visible: card.deleted
            implicitWidth: chipText.implicitWidth + 16
            implicitHeight: 24
            radius: 8
            color: Theme.errorContainer
            Text {
                id: chipText
                anchors.centerIn: parent
                text: "Supprimé"
                font: Typography.labelSmall
                color: Theme.onErrorContainer
            }
        }
        IconButton {
            objectName: "deleteUserButton"
            visible: !card.deleted
            iconName: "delete"
            toolTip: "Supprimer ce compte"
            contentColor: Theme.error
            onClicked: card.deleteRequested(card.modelData.uid, card.modelData.label)
        }
    }
}
