import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The addition or change of a ledger entry: its direction, amount, wording,
// category, date and notes. "Ajouter" / "Enregistrer" closes it once the
// daemon accepted; a refused amount, a failure or a link that is down keeps
// it open with everything typed and the reason under the fields. In a
// change, "Supprimer" asks first, then deletes.
Dialog {
    id: dialog
    // A tresorerieEntry to change; undefined for a new one.
    property var entry

    objectName: "entryDialog"
    title: form.title
    width: parent ? Math.min(468, parent.width - 48) : 468
    closePolicy: T.Popup.CloseOnEscape
    onAboutToHide: form.dismiss()

    function _save() { form.save(montantField.text, libelleField.text, notesField.text) }

    TresorerieEntryDialogState {
        id: form
        entry: dialog.entry
        onDone: dialog.close()
    }
    // A choice of the user takes the controls' own selection over their
    // bindings: the form's values are put back after each change.
    Connections {
        target: form
        function onChanged() {
            fluxChoice.currentIndex = form.fluxIndex
            categorieChoice.currentIndex = form.categorieIndex
        }
    }

    Flickable {
        objectName: "entryForm"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(fields.implicitHeight,
                                         dialog.parent ? dialog.parent.height - 240 : fields.implicitHeight)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12

            SegmentedButton {
                id: fluxChoice
                objectName: "fluxChoice"
                Layout.topMargin: 6
                Layout.alignment: Qt.AlignHCenter
                model: ["Entrée", "Sortie"]
                icons: ["arrow_downward", "arrow_upward"]
                currentIndex: form.fluxIndex
                onActivated: index => form.setFluxIndex(index)
            }
            OutlinedTextField {
                id: montantField
                objectName: "montantField"
                Layout.fillWidth: true
                label: "Montant (€)"
                leadingIconName: "euro"
                labelBackground: Theme.surfaceContainerHigh
                field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: form.montant
                Component.onCompleted: forceActiveFocus()
                onAccepted: dialog._save()
            }
            OutlinedTextField {
                id: libelleField
                objectName: "libelleField"
                Layout.fillWidth: true
                label: "Libellé"
                leadingIconName: "label"
                labelBackground: Theme.surfaceContainerHigh
                text: form.libelle
                onAccepted: dialog._save()
            }
            Dropdown {
                id: categorieChoice
                objectName: "categorieChoice"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                label: "Catégorie"
                labelBackground: Theme.surfaceContainerHigh
                model: form.categories
                currentIndex: form.categorieIndex
                onActivated: index => form.setCategorieIndex(index)
            }
            DateField {
                objectName: "dateField"
                Layout.fillWidth: true
                label: "Date"
                labelBackground: Theme.surfaceContainerHigh
                dateText: form.dateText
                onClicked: datePicker.openOn(form.dateUnix)
            }
            OutlinedTextArea {
                id: notesField
                objectName: "notesField"
                Layout.fillWidth: true
                label: "Notes (optionnel)"
                labelBackground: Theme.surfaceContainerHigh
                minimumLines: 2
                maximumLines: 2
                text: form.notes
            }
            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                visible: form.errorText !== ""
                text: form.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.bodySmall
                color: Theme.error
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "deleteButton"
            visible: form.editing
            enabled: !form.saving
            text: "Supprimer"
            contentColor: Theme.error
            onClicked: confirmDelete.open()
        },
        Item { Layout.fillWidth: true; visible: form.editing },
        TextButton {
            objectName: "cancelButton"
            enabled: !form.saving
            text: "Annuler"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "saveButton"
            // The spinner stands in for the label while the save runs.
            Layout.preferredWidth: Math.max(implicitWidth, 120)
            text: form.saving ? "" : (form.editing ? "Enregistrer" : "Ajouter")
            busy: form.saving
            enabled: !form.saving
            onClicked: dialog._save()
        }
    ]

    DatePickerDialog {
        id: datePicker
        objectName: "entryDatePicker"
        minimumDate: form.minimumDate
        maximumDate: form.maximumDate
        onPicked: unixSeconds => form.setPickedDate(unixSeconds)
    }

    ConfirmDeleteDialog {
        id: confirmDelete
        objectName: "confirmDeleteEntry"
        title: "Supprimer ce mouvement ?"
        text: "Cette action est irréversible."
        onAccepted: form.deleteEntry()
    }
}
