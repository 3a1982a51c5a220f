import QtQuick
import QtQuick.Layouts
import Quorval

// One item of the catalogue: a round badge (a box for goods, a tool for
// services), its name in bold, its price line, and the edit and delete
// buttons.
Card {
    id: card
    required property string itemId
    required property string nom
    required property string subtitle
    required property bool isVente
    signal editRequested()
    signal deleteRequested()

    objectName: "catalogueCard_" + itemId
    kind: "filled"
    padding: 12

    RowLayout {
        width: parent.width
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 40
            height: 40
            radius: 20
            color: card.isVente ? "#E3F2FD" : "#E8F5E9"
            Icon {
                objectName: "typeIcon"
                anchors.centerIn: parent
                name: card.isVente ? "inventory_2" : "handyman"
                size: 22
                color: card.isVente ? "#1976D2" : "#388E3C"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "itemName"
                Layout.fillWidth: true
                text: card.nom
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: card.scheme.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "itemSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                textFormat: Text.PlainText
                font: Typography.bodyMedium
                color: card.scheme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }

        IconButton {
            objectName: "editButton"
            scheme: card.scheme
            iconName: "edit"
            toolTip: "Modifier"
            onClicked: card.editRequested()
        }
        IconButton {
            objectName: "deleteButton"
            scheme: card.scheme
            iconName: "delete"
            toolTip: "Supprimer"
            contentColor: card.scheme.error
            onClicked: card.deleteRequested()
        }
    }
}
