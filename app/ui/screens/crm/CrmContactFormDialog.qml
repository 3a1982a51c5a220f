import QtQuick
import QtQuick.Layouts
import Quorval

// The creation (no `contact`) or edit (a crmContact) of a contact, 440 wide,
// its content scrolling: names, company, SIRET (for a "pro" relation),
// e-mail, phone, status, relation, category and its own fields, follow-up
// date, tags and notes. The save button follows CrmContactForm's check;
// saving keeps the dialog until the daemon answers: saved(message) then
// closes it, failed(message) leaves it open with what was typed.
Dialog {
    id: dialog
    property var contact: null
    signal saved(string message)
    signal failed(string message)

    objectName: "contactFormDialog"
    title: form.editing ? "Modifier le contact" : "Nouveau contact"
    width: parent ? Math.min(440 + 48, parent.width - 24) : 488

    CrmContactForm {
        id: form
        onFinished: (ok, message) => {
            if (ok) {
                dialog.saved(message)
                dialog.close()
            } else {
                dialog.failed(message)
            }
        }
    }

    Component.onCompleted: form.load(contact)

    Flickable {
        id: flick
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(column.implicitHeight,
                                         dialog.parent ? dialog.parent.height - 240 : column.implicitHeight)
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 10
                OutlinedTextField {
                    objectName: "firstNameField"
                    Layout.fillWidth: true
                    label: "Prénom"
                    labelBackground: Theme.surfaceContainerHigh
                    text: form.firstName
                    onTextChanged: form.firstName = text
                }
                OutlinedTextField {
                    objectName: "lastNameField"
                    Layout.fillWidth: true
                    label: "Nom"
                    labelBackground: Theme.surfaceContainerHigh
                    text: form.lastName
                    onTextChanged: form.lastName = text
                }
            }
            OutlinedTextField {
                objectName: "companyField"
                Layout.fillWidth: true
                label: "Entreprise"
                leadingIconName: "business"
                labelBackground: Theme.surfaceContainerHigh
                text: form.company
                onTextChanged: form.company = text
            }
            OutlinedTextField {
                objectName: "siretField"
                Layout.fillWidth: true
                visible: form.typeRelation === "pro"
                label: "SIRET (Obligatoire)"
                leadingIconName: "fingerprint"
                labelBackground: Theme.surfaceContainerHigh
                field.inputMethodHints: Qt.ImhDigitsOnly
                text: form.siret
                onTextChanged: form.siret = text
            }
            OutlinedTextField {
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email"
                leadingIconName: "email"
                labelBackground: Theme.surfaceContainerHigh
                field.inputMethodHints: Qt.ImhEmailCharactersOnly
                text: form.email
                onTextChanged: form.email = text
            }
            OutlinedTextField {
                objectName: "phoneField"
                Layout.fillWidth: true
                label: "Téléphone"
                leadingIconName: "phone"
                labelBackground: Theme.surfaceContainerHigh
                field.inputMethodHints: Qt.ImhDialableCharactersOnly
                text: form.phone
                onTextChanged: form.phone = text
            }

            CrmFormSection { text: "Statut" }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: CrmLook.statusOptions
                    CrmChoiceChip {
                        required property var modelData
                        objectName: "status_" + modelData.value
                        text: modelData.label
                        tint: modelData.color
                        selected: form.status === modelData.value
                        onTapped: form.status = modelData.value
                    }
                }
            }

            CrmFormSection { text: "Type de relation" }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: [{ value: "pro", label: "💼 Pro" }, { value: "perso", label: "👤 Perso" }]
                    CrmChoiceChip {
                        required property var modelData
                        objectName: "relation_" + modelData.value
                        text: modelData.label
                        selected: form.typeRelation === modelData.value
                        onTapped: form.typeRelation = modelData.value
                    }
                }
            }

            CrmFormSection { text: "Catégorie" }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: form.categorieOptions
                    CrmChoiceChip {
                        required property var modelData
                        objectName: "categorie_" + modelData.value
                        text: modelData.label
                        fontSize: 12
                        selected: form.categorie === modelData.value
                        onTapped: form.chooseCategorie(modelData.value)
                    }
                }
            }

            CrmFormSection {
                objectName: "extraHeading"
                visible: form.extraHeading !== ""
                text: form.extraHeading
            }
            Repeater {
                model: form.extraFields
                OutlinedTextField {
                    required property var modelData
                    objectName: "extra_" + modelData.key
                    Layout.fillWidth: true
                    label: modelData.label
                    leadingIconName: modelData.icon
                    labelBackground: Theme.surfaceContainerHigh
                    field.inputMethodHints: modelData.number ? Qt.ImhDigitsOnly : Qt.ImhNone
                    Component.onCompleted: text = modelData.value
                    onTextChanged: form.setExtraValue(modelData.key, text)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 4
                OutlinedButton {
                    objectName: "followupButton"
                    Layout.fillWidth: true
                    text: form.followupText
                    contentColor: form.hasFollowup ? Theme.primary : Theme.outline
                    borderColor: Theme.alpha(form.hasFollowup ? Theme.primary : Theme.outline,
                                             form.hasFollowup ? 0.4 : 0.3)
                    onClicked: datePicker.openOn(form.pickerInitialUnix(), form.pickerFirstUnix(),
                                                 form.pickerLastUnix())
                }
                IconButton {
                    objectName: "clearFollowupButton"
                    visible: form.hasFollowup
                    iconName: "close"
                    toolTip: "Effacer la date"
                    onClicked: form.clearFollowup()
                }
            }

            OutlinedTextField {
                objectName: "tagsField"
                Layout.fillWidth: true
                label: "Tags (séparés par virgule)"
                leadingIconName: "label"
                labelBackground: Theme.surfaceContainerHigh
                text: form.tags
                onTextChanged: form.tags = text
            }
            OutlinedTextArea {
                objectName: "notesField"
                Layout.fillWidth: true
                label: "Notes"
                minimumLines: 1
                maximumLines: 3
                labelBackground: Theme.surfaceContainerHigh
                text: form.notes
                onTextChanged: form.notes = text
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "cancelButton"
            text: "Annuler"
            enabled: !form.saving
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "saveButton"
            text: form.saving ? "Enregistrement…" : form.editing ? "Enregistrer" : "Ajouter"
            iconName: form.editing ? "save" : "person_add"
            busy: form.saving
            enabled: !form.saving && form.valid
            onClicked: form.submit()
        }
    ]

    DatePickerDialog {
        id: datePicker
        objectName: "followupPicker"
        helpText: "Date de suivi"
        onPicked: unixSeconds => form.setFollowupDay(unixSeconds)
    }
}
