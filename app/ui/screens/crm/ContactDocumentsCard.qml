import QtQuick
import QtQuick.Layouts
import Quorval

// The quotes, invoices and credit notes linked to the contact (by its id),
// newest first: number, status badge, kind, subject, amount including tax
// and date; a tap opens the document. "Nouveau devis" starts one.
ContactSectionCard {
    id: card
    required property var pageState
    signal quoteRequested()

    function tint(color, role) { return role !== "" ? Theme[role] : color }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Devis & Factures"
            font.family: Typography.titleSmall.family
            font.pixelSize: Typography.titleSmall.pixelSize
            font.bold: true
            color: Theme.primary
        }
        TextButton {
            objectName: "newQuoteButton"
            text: "Nouveau devis"
            iconName: "add"
            onClicked: card.quoteRequested()
        }
    }
    Divider { Layout.fillWidth: true }

    RowLayout {
        objectName: "noDocuments"
        Layout.fillWidth: true
        visible: card.pageState.documents.length === 0
        spacing: 8
        Icon { name: "description"; filled: false; size: 20; color: Theme.outline }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Aucun document lié à ce contact."
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: Theme.outline
        }
    }

    Repeater {
        model: card.pageState.documents
        Item {
            id: line
            required property var modelData
            required property int index
            readonly property color statusColor: card.tint(modelData.statusColor, modelData.statusRole)
            objectName: "documentLine" + index
            Layout.fillWidth: true
            implicitHeight: lineRow.implicitHeight + 16

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: area.containsMouse ? Theme.alpha(Theme.onSurface, 0.06) : "transparent"
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Router.push("/devis/" + encodeURIComponent(line.modelData.id))
            }
            RowLayout {
                id: lineRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 4
                spacing: 12
                Icon {
                    name: line.modelData.isFacture ? "receipt" : "description"
                    filled: false
                    size: 22
                    color: Theme.alpha(Theme.primary, 0.7)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            objectName: "documentNumero"
                            text: line.modelData.numero
                            font.family: Typography.bodyMedium.family
                            font.pixelSize: Typography.bodyMedium.pixelSize
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Rectangle {
                            implicitWidth: statusText.implicitWidth + 10
                            implicitHeight: 18
                            radius: 9
                            color: Theme.alpha(line.statusColor, 0.12)
                            border.width: 1
                            border.color: Theme.alpha(line.statusColor, 0.35)
                            Text {
                                id: statusText
                                textFormat: Text.PlainText
                                objectName: "documentStatus"
                                anchors.centerIn: parent
                                text: line.modelData.statusLabel
                                font: Typography.labelSmall
                                color: line.statusColor
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "documentType"
                            text: line.modelData.typeText
                            font: Typography.bodySmall
                            color: Theme.outline
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        visible: line.modelData.objet !== ""
                        text: line.modelData.objet
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "documentAmount"
                        Layout.alignment: Qt.AlignRight
                        text: line.modelData.amountText
                        font.family: Typography.bodyMedium.family
                        font.pixelSize: Typography.bodyMedium.pixelSize
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "documentDate"
                        Layout.alignment: Qt.AlignRight
                        text: line.modelData.dateText
                        font: Typography.bodySmall
                        color: Theme.outline
                    }
                }
                Icon { name: "chevron_right"; size: 20; color: Theme.outline }
            }
        }
    }
}
