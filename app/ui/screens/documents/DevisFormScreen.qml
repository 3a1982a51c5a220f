import QtQuick
import QtQuick.Layouts
import Quorval

// The routes "/devis/new" and "/devis/:id": one quote, invoice or credit
// note in an editable form (DevisForm holds it): status, object, dates,
// client and linked contact, lines, live totals and notes, the templates,
// and saving; for a stored document its actions too: the preview and the
// PDF page (opened over the editor), the e-mail draft with the PDF, the
// conversion of a quote and the payment of an invoice (with the offer of a
// cash-flow entry). A stored document that cannot be loaded shows why and
// offers no save; an issued one keeps its content and changes only its
// status, notes and contact.
Rectangle {
    id: screen
    objectName: "devisFormScreen"
    property var routeArguments: ({})
    color: Theme.surface

    DevisForm {
        id: form
        documentId: screen.routeArguments.documentId !== undefined ? screen.routeArguments.documentId : ""
        typeDoc: screen.routeArguments.typeDoc !== undefined ? screen.routeArguments.typeDoc : "devis"
        contact: screen.routeArguments.contact !== undefined ? screen.routeArguments.contact : null
        onSaved: Router.pop()
        onCloseRequested: notice => Router.pop(notice !== "" ? { snack: notice } : undefined)
        onMessage: (text, tone) => snack.showTone(text, tone, 4000)
        onDraftCreated: (text, link) => {
            snack.draftLink = link
            snack.show(text, "Ouvrir Gmail", 0)
        }
        onTresorerieOfferRequested: text => {
            tresorerieDialog.text = text
            tresorerieDialog.open()
        }
        onTemplatesLoaded: templates => templateComponent.createObject(screen, { templates: templates }).open()
    }

    readonly property bool showsForm: !form.loading && form.loadError === ""
    readonly property bool showsPage: previewPage.active || pdfPage.active

    function _open(loader) {
        loader.document = form.previewDocument()
        loader.active = true
    }

    function _pickDate(unixSeconds, apply) {
        datePicker.apply = apply
        datePicker.openOn(unixSeconds)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !screen.showsPage

        TopAppBar {
            Layout.fillWidth: true
            title: form.title
            showBack: true
            onBack: Router.pop()
            titleAccessory: form.titleContactName !== "" ? contactChip : null
            actions: [
                IconButton {
                    objectName: "loadTemplateButton"
                    visible: screen.showsForm && !form.isStored
                    iconName: "content_copy"
                    toolTip: "Charger un modèle"
                    onClicked: form.loadTemplates()
                },
                IconButton {
                    objectName: "saveTemplateButton"
                    visible: screen.showsForm && form.lignes.count > 0
                    iconName: "bookmark_add"
                    toolTip: "Sauvegarder comme modèle"
                    onClicked: saveTemplateComponent.createObject(screen, { name: form.objet }).open()
                },
                IconButton {
                    objectName: "previewButton"
                    visible: form.offersPreview
                    enabled: form.actionsEnabled
                    iconName: "visibility"
                    toolTip: "Aperçu"
                    onClicked: screen._open(previewPage)
                },
                IconButton {
                    objectName: "pdfButton"
                    visible: form.offersPreview
                    enabled: form.actionsEnabled
                    iconName: "picture_as_pdf"
                    toolTip: "Générer PDF"
                    onClicked: screen._open(pdfPage)
                },
                IconButton {
                    objectName: "emailButton"
                    visible: form.offersEmail && !form.sending
                    enabled: form.actionsEnabled
                    iconName: "forward_to_inbox"
                    toolTip: "Envoyer par email (brouillon Gmail)"
                    onClicked: form.sendByEmail()
                },
                CircularProgress {
                    objectName: "sendingIndicator"
                    visible: form.offersEmail && form.sending
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    strokeWidth: 3
                },
                IconButton {
                    objectName: "convertButton"
                    visible: form.offersConversion
                    enabled: form.actionsEnabled
                    iconName: "receipt"
                    toolTip: "Transformer en facture"
                    onClicked: convertComponent.createObject(screen).open()
                },
                IconButton {
                    objectName: "paymentButton"
                    visible: form.offersPayment
                    enabled: form.actionsEnabled
                    iconName: "price_check"
                    toolTip: "Paiement reçu"
                    onClicked: form.markPaid()
                },
                CircularProgress {
                    objectName: "savingIndicator"
                    visible: form.saving
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    strokeWidth: 3
                },
                Chip {
                    objectName: "lockedChip"
                    visible: screen.showsForm && !form.saving && form.isLocked
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    iconName: "lock"
                    text: "Émise"
                    hoverEnabled: false
                    focusPolicy: Qt.NoFocus
                },
                FilledButton {
                    objectName: "saveButton"
                    visible: screen.showsForm && !form.saving && !form.isLocked
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    text: "Enregistrer"
                    iconName: "save"
                    enabled: form.canSave
                    onClicked: form.save()
                }
            ]
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: form.loading
            }

            EmptyState {
                objectName: "loadFailure"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 440)
                visible: !form.loading && form.loadError !== ""
                iconName: "error"
                title: "Impossible d'ouvrir le document"
                text: form.loadError
                actionText: "Réessayer"
                actionIconName: "refresh"
                onAction: form.load()
            }

            Flickable {
                id: flick
                objectName: "formBody"
                anchors.fill: parent
                visible: screen.showsForm
                contentHeight: body.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: body
                    x: Math.max(16, (flick.width - width) / 2)
                    y: 16
                    width: Math.min(flick.width - 32, 880)
                    spacing: 16

                    Rectangle {
                        objectName: "lockedNotice"
                        Layout.fillWidth: true
                        visible: form.isLocked
                        implicitHeight: noticeRow.implicitHeight + 24
                        radius: 12
                        color: Theme.tertiaryContainer
                        RowLayout {
                            id: noticeRow
                            x: 16
                            y: 12
                            width: parent.width - 32
                            spacing: 12
                            Icon { name: "lock"; size: 20; color: Theme.onTertiaryContainer }
                            Label {
                                objectName: "lockedNoticeText"
                                Layout.fillWidth: true
                                text: Formats.frenchQuotes(form.lockedNotice)
                                color: Theme.onTertiaryContainer
                            }
                        }
                    }

                    DevisSection {
                        title: "Document"

                        Flow {
                            objectName: "statusChips"
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: form.statusChips
                                Chip {
                                    required property var modelData
                                    objectName: "status_" + modelData.value
                                    text: modelData.label
                                    checked: modelData.selected
                                    enabled: modelData.enabled
                                    onClicked: form.status = modelData.value
                                }
                            }
                        }

                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            visible: form.origineLabel !== "" || form.factureLieeLabel !== ""
                            DevisTraceChip {
                                objectName: "origineChip"
                                visible: form.origineLabel !== ""
                                iconName: "description"
                                text: form.origineLabel
                                onClicked: Router.push("/devis/" + encodeURIComponent(form.origineId))
                            }
                            DevisTraceChip {
                                objectName: "factureLieeChip"
                                visible: form.factureLieeLabel !== ""
                                iconName: "receipt_long"
                                text: form.factureLieeLabel
                                onClicked: Router.push("/devis/" + encodeURIComponent(form.factureLieeId))
                            }
                        }

                        OutlinedTextField {
                            objectName: "objetField"
                            Layout.fillWidth: true
                            label: "Objet / Titre"
                            readOnly: !form.contentEditable
                            text: form.objet
                            onTextChanged: form.objet = text
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            DateField {
                                objectName: "dateField"
                                Layout.fillWidth: true
                                label: "Date"
                                dateText: form.dateText
                                readOnly: !form.contentEditable
                                onClicked: screen._pickDate(form.dateUnix, t => form.dateUnix = t)
                            }
                            DateField {
                                objectName: "echeanceField"
                                Layout.fillWidth: true
                                visible: form.showsEcheance
                                label: "Échéance"
                                dateText: form.echeanceText
                                readOnly: !form.contentEditable
                                onClicked: screen._pickDate(form.echeanceUnix, t => form.setEcheanceUnix(t))
                            }
                            Dropdown {
                                objectName: "validiteChoice"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 56
                                visible: !form.showsEcheance
                                label: "Validité"
                                readOnly: !form.contentEditable
                                model: form.validiteChoices
                                currentIndex: form.validiteIndex
                                onActivated: choice => form.setValiditeIndex(choice)
                            }
                        }
                    }

                    DevisSection {
                        title: "Client"

                        OutlinedButton {
                            objectName: "linkContactButton"
                            visible: !form.hasContact
                            text: "Lier un contact CRM"
                            iconName: "person_search"
                            onClicked: contactComponent.createObject(screen).open()
                        }
                        Rectangle {
                            objectName: "contactPill"
                            visible: form.hasContact
                            Layout.fillWidth: true
                            implicitHeight: 40
                            radius: 20
                            color: Theme.secondaryContainer
                            TapHandler { onTapped: Router.push("/crm/" + encodeURIComponent(form.contactId)) }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 4
                                spacing: 8
                                Icon { name: "person"; size: 20; color: Theme.onSecondaryContainer }
                                Text {
                                    objectName: "contactLabel"
                                    Layout.fillWidth: true
                                    text: form.contactLabel
                                    textFormat: Text.PlainText
                                    font: Typography.labelLarge
                                    color: Theme.onSecondaryContainer
                                    elide: Text.ElideRight
                                }
                                Icon { name: "open_in_new"; filled: false; size: 18; color: Theme.onSecondaryContainer }
                                IconButton {
                                    objectName: "unlinkContactButton"
                                    iconName: "close"
                                    toolTip: "Délier le contact"
                                    contentColor: Theme.onSecondaryContainer
                                    onClicked: form.unlinkContact()
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            OutlinedTextField {
                                objectName: "clientNomField"
                                Layout.fillWidth: true
                                label: "Nom / Société"
                                readOnly: !form.contentEditable
                                text: form.clientNom
                                onTextChanged: form.clientNom = text
                            }
                            OutlinedTextField {
                                objectName: "clientEmailField"
                                Layout.fillWidth: true
                                label: "Email"
                                readOnly: !form.contentEditable
                                field.inputMethodHints: Qt.ImhEmailCharactersOnly
                                text: form.clientEmail
                                onTextChanged: form.clientEmail = text
                            }
                        }
                        OutlinedTextArea {
                            objectName: "clientAdresseField"
                            Layout.fillWidth: true
                            label: "Adresse"
                            minimumLines: 2
                            maximumLines: 2
                            readOnly: !form.contentEditable
                            text: form.clientAdresse
                            onTextChanged: form.clientAdresse = text
                        }
                        OutlinedTextField {
                            objectName: "clientSiretField"
                            Layout.fillWidth: true
                            label: "SIRET"
                            readOnly: !form.contentEditable
                            text: form.clientSiret
                            onTextChanged: form.clientSiret = text
                        }
                    }

                    DevisSection {
                        title: "Prestations / Produits"
                        action: Component {
                            TextButton {
                                objectName: "addLigneButton"
                                visible: form.contentEditable
                                text: "Ajouter"
                                iconName: "add"
                                onClicked: form.addLigne()
                            }
                        }

                        Repeater {
                            model: form.lignes
                            DevisLigneRow {
                                Layout.fillWidth: true
                                lines: form.lignes
                                removable: form.lignes.count > 1
                                editable: form.contentEditable
                                onRemoveRequested: form.removeLigne(index)
                            }
                        }
                    }

                    DevisTotalsCard {
                        objectName: "totals"
                        totalHt: form.totalHt
                        totalTva: form.totalTva
                        totalTtc: form.totalTtc
                    }

                    DevisSection {
                        title: "Notes & Conditions"
                        OutlinedTextArea {
                            objectName: "notesField"
                            Layout.fillWidth: true
                            minimumLines: 4
                            maximumLines: 4
                            placeholderText: "Conditions de règlement, mentions légales…"
                            text: form.notes
                            onTextChanged: form.notes = text
                        }
                    }
                }
            }
        }
    }

    Component {
        id: contactChip
        Chip {
            objectName: "titleContactChip"
            iconName: "person"
            text: form.titleContactName
            hoverEnabled: false
            focusPolicy: Qt.NoFocus
        }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "datePicker"
        property var apply: null
        onPicked: unixSeconds => { if (apply) apply(unixSeconds) }
    }

    // The preview and the PDF page, each over the editor while it is open.
    Loader {
        id: previewPage
        objectName: "previewPage"
        property var document: null
        anchors.fill: parent
        active: false
        sourceComponent: DevisPreviewScreen {
            document: previewPage.document
            onBack: previewPage.active = false
        }
    }
    Loader {
        id: pdfPage
        objectName: "pdfPage"
        property var document: null
        anchors.fill: parent
        active: false
        sourceComponent: DevisPdfPage {
            document: pdfPage.document
            onBack: pdfPage.active = false
        }
    }

    SnackBar {
        id: snack
        objectName: "snackBar"
        property string draftLink: ""
        onAction: form.openDraft(draftLink)
    }

    DevisTresorerieDialog {
        id: tresorerieDialog
        objectName: "tresorerieDialog"
        onAnswered: accepted => form.answerTresorerieOffer(accepted)
    }

    Component {
        id: convertComponent
        DevisConvertDialog {
            objectName: "convertDialog"
            onChosen: days => form.convertToFacture(days)
            onClosed: destroy()
        }
    }
    Component {
        id: contactComponent
        ContactPickerDialog {
            objectName: "contactPicker"
            onChosen: contact => form.linkContact(contact)
            onClosed: destroy()
        }
    }
    Component {
        id: templateComponent
        TemplatePickerDialog {
            objectName: "templatePicker"
            onChosen: template => form.applyTemplate(template)
            onClosed: destroy()
        }
    }
    Component {
        id: saveTemplateComponent
        SaveTemplateDialog {
            objectName: "saveTemplateDialog"
            onConfirmed: name => form.saveAsTemplate(name)
            onClosed: destroy()
        }
    }
}
