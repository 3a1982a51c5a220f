import QtQuick
import QtQuick.Layouts
import Quorval

// One document of the list: its type badge tinted with the status colour,
// number, object, total with tax (in the error colour when overdue),
// client, date and status chip, and the "Échue le" row of an overdue
// document with a due date. A tap opens it; the menu offers its actions.
Card {
    id: card
    required property var document
    required property string documentId
    required property bool overdue
    required property bool canConvert
    required property bool canCancel
    required property bool canDelete
    signal opened()
    signal duplicateRequested()
    signal convertRequested()
    signal cancelRequested()
    signal deleteRequested()

    readonly property color statusColour: Theme[document.statusColorRole]

    objectName: "devisCard_" + documentId
    kind: "outlined"
    padding: 12

    TapHandler { onTapped: card.opened() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 8
                color: Theme.alpha(card.statusColour, 0.14)
                Icon {
                    anchors.centerIn: parent
                    name: card.document.typeDoc === "facture" ? "receipt_long"
                        : card.document.typeDoc === "avoir" ? "undo" : "request_quote"
                    filled: false
                    size: 22
                    color: card.statusColour
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "numero"
                    Layout.fillWidth: true
                    text: card.document.numero
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "objet"
                    Layout.fillWidth: true
                    visible: card.document.objet !== ""
                    text: card.document.objet
                    textFormat: Text.PlainText
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            ColumnLayout {
                spacing: 0
                Text {
                    objectName: "total"
                    Layout.alignment: Qt.AlignRight
                    text: Formats.moneyPlain(card.document.totalTtc)
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: card.overdue ? Theme.error : Theme.onSurface
                }
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: "TTC"
                    font: Typography.labelSmall
                    color: Theme.onSurfaceVariant
                }
            }
            IconButton {
                id: menuButton
                objectName: "menuButton"
                iconName: "more_vert"
                text: "Actions"
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "person"; filled: false; size: 16; color: Theme.onSurfaceVariant }
            Text {
                objectName: "client"
                Layout.fillWidth: true
                text: card.document.clientNom !== "" ? card.document.clientNom : "(Client non défini)"
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
            Icon { name: "calendar_today"; filled: false; size: 16; color: Theme.onSurfaceVariant }
            Text {
                objectName: "date"
                text: Formats.date(card.document.date)
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            Rectangle {
                objectName: "statusChip"
                Layout.leftMargin: 6
                implicitWidth: statusText.implicitWidth + 16
                implicitHeight: 22
                radius: 11
                color: Theme.alpha(card.statusColour, card.overdue ? 0.24 : 0.12)
                border.width: card.overdue ? 1 : 0
                border.color: card.statusColour
                Text {
                    id: statusText
                    anchors.centerIn: parent
                    text: card.document.statusLabel
                    textFormat: Text.PlainText
                    font: Typography.labelSmall
                    color: card.statusColour
                }
            }
        }

        RowLayout {
            objectName: "dueRow"
            Layout.fillWidth: true
            visible: card.overdue && card.document.echeance !== null
            spacing: 6
            Icon { name: "warning"; filled: false; size: 16; color: Theme.error }
            Text {
                objectName: "dueText"
                Layout.fillWidth: true
                text: card.document.echeance !== null ? "Échue le " + Formats.date(card.document.echeance) : ""
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.error
            }
        }
    }

    Menu {
        id: menu
        objectName: "cardMenu"
        MenuItem {
            objectName: "duplicateItem"
            text: "Dupliquer"
            iconName: "content_copy"
            onTriggered: card.duplicateRequested()
        }
        MenuItem {
            objectName: "convertItem"
            text: "Transformer en facture"
            iconName: "receipt_long"
            visible: card.canConvert
            height: visible ? implicitHeight : 0
            onTriggered: card.convertRequested()
        }
        MenuItem {
            objectName: "cancelItem"
            text: "Annuler"
            iconName: "close"
            subtitle: "Facture émise"
            visible: card.canCancel
            height: visible ? implicitHeight : 0
            onTriggered: card.cancelRequested()
        }
        MenuItem {
            objectName: "deleteItem"
            text: "Supprimer"
            iconName: "delete"
            tint: Theme.error
            visible: card.canDelete
            height: visible ? implicitHeight : 0
            onTriggered: card.deleteRequested()
        }
    }
}
