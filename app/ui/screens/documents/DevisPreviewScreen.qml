import QtQuick
import QtQuick.Layouts
import Quorval

// The preview of one document, over the editor: a printed-looking card in
// the application's theme with the document's identity, its recipient,
// object, lines, totals and notes. The PDF button opens the PDF page over
// it. It always shows the three totals (the PDF has the VAT-exemption form).
Rectangle {
    id: page
    objectName: "devisPreviewScreen"
    // The devisDocument shown.
    property var document: null
    signal back()

    readonly property color statusColor: document ? Theme[document.statusColorRole] : Theme.outline
    color: Theme.surfaceContainerLow

    component TotRow: RowLayout {
        id: totRow
        property string label
        property double amount
        property bool bold: false
        Layout.fillWidth: true
        Layout.topMargin: 3
        Layout.bottomMargin: 3
        Text {
            Layout.fillWidth: true
            text: totRow.label
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: totRow.bold ? 14 : 12
            font.weight: totRow.bold ? Font.ExtraBold : Font.Normal
            color: Theme.onSurface
        }
        Text {
            objectName: totRow.objectName + "Amount"
            text: Formats.moneyPlain(totRow.amount)
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: totRow.bold ? 15 : 12
            font.weight: totRow.bold ? Font.ExtraBold : Font.Normal
            color: totRow.bold ? Theme.primary : Theme.onSurface
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: Typography.family
        font.pixelSize: 9
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !pdfPage.active

        TopAppBar {
            Layout.fillWidth: true
            title: "Aperçu · " + (page.document ? page.document.numero : "")
            showBack: true
            onBack: page.back()
            actions: [
                IconButton {
                    objectName: "previewPdfButton"
                    iconName: "picture_as_pdf"
                    toolTip: "Générer PDF"
                    onClicked: pdfPage.active = true
                },
                Rectangle {
                    objectName: "previewStatusChip"
                    Layout.leftMargin: 8
                    Layout.rightMargin: 12
                    implicitWidth: statusText.implicitWidth + 24
                    implicitHeight: statusText.implicitHeight + 10
                    radius: 20
                    color: Theme.alpha(page.statusColor, 0.12)
                    Text {
                        id: statusText
                        objectName: "previewStatusText"
                        anchors.centerIn: parent
                        text: page.document ? page.document.statusLabel : ""
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: page.statusColor
                    }
                }
            ]
        }

        Flickable {
            id: flick
            objectName: "previewBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: sheet.height + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Card {
                id: sheet
                objectName: "previewCard"
                kind: "elevated"
                x: Math.max(24, (flick.width - width) / 2)
                y: 24
                width: Math.min(flick.width - 48, 760)
                padding: 32

                ColumnLayout {
                    width: sheet.availableWidth
                    spacing: 0

                    // Identity of the document.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: typeTitle.implicitWidth + 28
                            implicitHeight: typeTitle.implicitHeight + 12
                            radius: 8
                            color: Theme.alpha(page.statusColor, 0.12)
                            border.width: 1
                            border.color: Theme.alpha(page.statusColor, 0.3)
                            Text {
                                id: typeTitle
                                objectName: "previewTypeTitle"
                                anchors.centerIn: parent
                                text: page.document ? page.document.typeLabel.toUpperCase() : ""
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 20
                                font.weight: Font.Black
                                font.letterSpacing: 2
                                color: page.statusColor
                            }
                        }
                        Item { Layout.fillWidth: true }
                        ColumnLayout {
                            Layout.alignment: Qt.AlignTop
                            spacing: 0
                            Text {
                                objectName: "previewNumero"
                                Layout.alignment: Qt.AlignRight
                                text: page.document ? page.document.numero : ""
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 22
                                font.weight: Font.ExtraBold
                                color: Theme.onSurface
                            }
                            Text {
                                objectName: "previewDate"
                                Layout.alignment: Qt.AlignRight
                                Layout.topMargin: 4
                                text: "Émis le " + Formats.dateOfUnix(page.document ? page.document.dateUnix : 0)
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                objectName: "previewEcheance"
                                Layout.alignment: Qt.AlignRight
                                readonly property bool overdue: page.document !== null && page.document.isOverdue
                                visible: page.document !== null && page.document.echeanceUnix !== null
                                text: visible ? "Échéance : " + Formats.dateOfUnix(page.document.echeanceUnix) : ""
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 12
                                font.weight: overdue ? Font.Bold : Font.Normal
                                color: overdue ? Theme.error : Theme.onSurfaceVariant
                            }
                            Text {
                                objectName: "previewValidite"
                                Layout.alignment: Qt.AlignRight
                                visible: page.document !== null && page.document.echeanceUnix === null
                                         && page.document.typeDoc === "devis"
                                text: visible ? "Validité : " + page.document.validiteJours + " jours" : ""
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }

                    // Recipient.
                    Rectangle {
                        objectName: "previewRecipient"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        implicitHeight: recipient.implicitHeight + 32
                        radius: 8
                        color: Theme.surfaceContainerHigh
                        ColumnLayout {
                            id: recipient
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 0
                            Caption { text: "DESTINATAIRE" }
                            Text {
                                objectName: "previewClientNom"
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                visible: text !== ""
                                text: page.document ? page.document.clientNom : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Typography.family
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: Theme.onSurface
                            }
                            Text {
                                objectName: "previewClientEmail"
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: page.document ? page.document.clientEmail : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                objectName: "previewClientAdresse"
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                visible: text !== ""
                                text: page.document ? page.document.clientAdresse : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                objectName: "previewClientSiret"
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                visible: page.document !== null && page.document.clientSiret !== ""
                                text: visible ? "SIRET : " + page.document.clientSiret : ""
                                textFormat: Text.PlainText
                                font.family: Typography.family
                                font.pixelSize: 11
                                color: Theme.outline
                            }
                        }
                    }

                    // Object.
                    Rectangle {
                        objectName: "previewObjet"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        visible: page.document !== null && page.document.objet !== ""
                        implicitHeight: objetText.implicitHeight + 20
                        radius: 6
                        color: Theme.alpha(Theme.primaryContainer, 0.3)
                        Text {
                            id: objetText
                            objectName: "previewObjetText"
                            x: 12
                            y: 10
                            width: parent.width - 24
                            text: parent.visible ? "Objet : " + page.document.objet : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Typography.family
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                    }

                    DevisLignesTable {
                        objectName: "previewLignes"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        visible: page.document !== null && page.document.lignes.length > 0
                        document: page.document
                    }

                    // Totals, right-aligned.
                    ColumnLayout {
                        objectName: "previewTotals"
                        Layout.alignment: Qt.AlignRight
                        Layout.topMargin: 20
                        // A block 280 wide at the right, whatever its rows ask.
                        Layout.fillWidth: false
                        Layout.preferredWidth: 280
                        Layout.maximumWidth: 280
                        spacing: 0
                        TotRow {
                            objectName: "previewTotalHt"
                            label: "Total HT"
                            amount: page.document ? page.document.totalHt : 0
                        }
                        TotRow {
                            objectName: "previewTotalTva"
                            label: "TVA"
                            amount: page.document ? page.document.totalTva : 0
                        }
                        Divider { Layout.fillWidth: true; Layout.topMargin: 3; Layout.bottomMargin: 3 }
                        TotRow {
                            objectName: "previewTotalTtc"
                            label: "Total TTC"
                            amount: page.document ? page.document.totalTtc : 0
                            bold: true
                        }
                    }

                    // Notes.
                    ColumnLayout {
                        objectName: "previewNotes"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        visible: page.document !== null && page.document.notes !== ""
                        spacing: 0
                        Divider { Layout.fillWidth: true }
                        Caption { Layout.topMargin: 12; text: "NOTES & CONDITIONS" }
                        Text {
                            objectName: "previewNotesText"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            text: page.document ? page.document.notes : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeight: 1.6
                            font.family: Typography.family
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: pdfPage
        objectName: "previewPdfPage"
        anchors.fill: parent
        active: false
        sourceComponent: DevisPdfPage {
            document: page.document
            onBack: pdfPage.active = false
        }
    }
}
