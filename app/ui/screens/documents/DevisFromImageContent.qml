import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/devis/from_image": a photograph or scan of an existing quote,
// invoice or order, sent to the sandbox and turned by the daemon into a
// word-processor document there, which the user can then open.
Rectangle {
    id: screen
    objectName: "devisFromImageScreen"
    color: Theme.surface

    DevisFromImageContentState {
        id: form
        onSnackRequested: message => snack.showTone(message, "error", 4000)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Générer depuis une photo"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
        }

        Flickable {
            id: page
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                x: Math.max(24, (page.width - width) / 2)
                y: 24
                width: Math.min(640, page.width - 48)
                spacing: 12

                Card {
                    Layout.fillWidth: true
                    kind: "filled"
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        Icon {
                            Layout.alignment: Qt.AlignTop
                            name: "info"
                            filled: false
                            size: 22
                            color: Theme.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Prenez en photo un devis ou une facture existante. QUORVAL analyse l'image via Gemini Vision et génère un fichier .docx professionnel dans votre sandbox."
                            color: Theme.onSurfaceVariant
                        }
                    }
                }

                Text {
                    Layout.topMargin: 12
                    text: "1. Choisir l'image source"
                    font: Typography.titleMedium
                    color: Theme.onSurface
                }

                Rectangle {
                    id: pickArea
                    objectName: "pickArea"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    radius: 12
                    color: form.hasPick ? Theme.alpha(Theme.primary, 0.08) : Theme.surfaceContainerLow
                    border.width: form.hasPick ? 2 : 1
                    border.color: form.hasPick ? Theme.primary : Theme.outlineVariant
                    Behavior on color { ColorAnimation { duration: Motion.scaled(200) } }
                    Behavior on border.color { ColorAnimation { duration: Motion.scaled(200) } }

                    TapHandler {
                        enabled: !form.busy
                        onTapped: form.pickImage()
                    }
                    HoverHandler { cursorShape: form.busy ? Qt.ArrowCursor : Qt.PointingHandCursor }

                    ColumnLayout {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 6
                        visible: !form.hasPick
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "add_a_photo"
                            filled: false
                            size: 36
                            color: Theme.onSurfaceVariant
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Cliquer pour choisir une image"
                            font: Typography.bodyLarge
                            color: Theme.onSurface
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "JPG, PNG, PDF, WEBP…"
                            font: Typography.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }

                    RowLayout {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        spacing: 12
                        visible: form.hasPick
                        Icon {
                            name: "image"
                            filled: false
                            size: 32
                            color: Theme.primary
                        }
                        Text {
                            objectName: "pickedName"
                            Layout.fillWidth: true
                            text: form.pickedName
                            textFormat: Text.PlainText
                            font.family: Typography.family
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            color: Theme.onSurface
                            elide: Text.ElideMiddle
                        }
                        Icon {
                            name: "check_circle"
                            size: 24
                            color: Theme.primary
                        }
                    }
                }

                Text {
                    Layout.topMargin: 12
                    text: "2. Type de document"
                    font: Typography.titleMedium
                    color: Theme.onSurface
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: form.docTypes
                        delegate: Chip {
                            required property var modelData
                            objectName: "docType_" + modelData.value
                            text: modelData.label
                            iconName: modelData.icon
                            checked: form.docType === modelData.value
                            enabled: !form.busy
                            onClicked: form.docType = modelData.value
                        }
                    }
                }

                Text {
                    Layout.topMargin: 12
                    text: "3. Nom du fichier de sortie (optionnel)"
                    font: Typography.titleMedium
                    color: Theme.onSurface
                }

                OutlinedTextField {
                    id: outputField
                    objectName: "outputField"
                    Layout.fillWidth: true
                    placeholderText: "devis_client.docx (généré automatiquement si vide)"
                    enabled: !form.busy
                }

                FilledButton {
                    objectName: "generateButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    implicitHeight: 48
                    text: form.uploading ? "Upload en cours…"
                        : form.generating ? "Génération en cours…" : "Générer le document"
                    iconName: "auto_awesome"
                    busy: form.busy
                    enabled: DaemonProvider.isConnected && form.hasPick && !form.busy
                    onClicked: form.generate(outputField.text)
                }

                Text {
                    objectName: "offlineLine"
                    Layout.fillWidth: true
                    visible: !DaemonProvider.isConnected
                    text: "Daemon non connecté : revenez à l'accueil pour vous connecter."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: Typography.bodyMedium
                    color: Theme.error
                }

                Rectangle {
                    objectName: "errorCard"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: form.error !== ""
                    implicitHeight: errorRow.implicitHeight + 32
                    radius: 12
                    color: Theme.errorContainer
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 12
                        Icon {
                            Layout.alignment: Qt.AlignTop
                            name: "error"
                            filled: false
                            size: 22
                            color: Theme.onErrorContainer
                        }
                        Label {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            text: form.error
                            color: Theme.onErrorContainer
                        }
                    }
                }

                Card {
                    objectName: "resultCard"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: form.resultFilename !== ""
                    kind: "outlined"
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            spacing: 8
                            Icon {
                                name: "check_circle"
                                size: 24
                                color: Theme.tertiary
                            }
                            Text {
                                text: "Document généré !"
                                font: Typography.titleMedium
                                color: Theme.onSurface
                            }
                        }
                        Text {
                            objectName: "resultName"
                            Layout.fillWidth: true
                            text: form.resultFilename
                            textFormat: Text.PlainText
                            font: Typography.bodyLarge
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideMiddle
                        }
                        RowLayout {
                            Layout.topMargin: 4
                            spacing: 8
                            FilledButton {
                                objectName: "openButton"
                                text: "Ouvrir"
                                iconName: "open_in_new"
                                onClicked: form.openResult()
                            }
                            OutlinedButton {
                                objectName: "newDocumentButton"
                                text: "Nouveau document"
                                iconName: "add"
                                onClicked: form.newDocument()
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBar { id: snack; objectName: "snackBar" }
}
