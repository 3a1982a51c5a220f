import QtQuick
import QtQuick.Layouts
import Quorval

// The change of a vault document, a bottom sheet: its name, category, date,
// tags and notes, and "Enregistrer". It closes once the daemon accepted the
// change; a refused save, or a link that is down, keeps it open with
// everything typed and the reason under the fields. The cross closes it
// without saving.
BottomSheet {
    id: sheet
    required property var document

    objectName: "editSheet"
    onAboutToHide: form.dismiss()

    function _save() { form.save(nomField.text, notesField.text, tagsField.text) }

    CoffreEditSheetState {
        id: form
        document: sheet.document
        onDone: sheet.close()
    }
    // A choice of the user takes the control's own selection over its
    // binding: the form's value is put back after each change.
    Connections {
        target: form
        function onChanged() { categorieChoice.currentIndex = form.categorieIndex }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Icon { name: form.iconName; filled: false; size: 24; color: Theme.primary }
        Text {
            objectName: "editTitle"
            Layout.fillWidth: true
            text: form.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: 16
            font.bold: true
            color: Theme.onSurface
        }
        IconButton {
            objectName: "editCloseButton"
            iconName: "close"
            toolTip: "Fermer"
            onClicked: sheet.close()
        }
    }
    Divider { Layout.fillWidth: true }

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(fields.implicitHeight,
                                         sheet.parent ? sheet.parent.height * 0.9 - 200 : fields.implicitHeight)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 14

            OutlinedTextField {
                id: nomField
                objectName: "editNomField"
                Layout.fillWidth: true
                Layout.topMargin: 8
                label: "Nom du document"
                labelBackground: Theme.surfaceContainerLow
                text: form.nom
            }
            Dropdown {
                id: categorieChoice
                objectName: "editCategorieChoice"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                label: "Catégorie"
                labelBackground: Theme.surfaceContainerLow
                model: form.categorieLabels
                icons: form.categorieIcons
                currentIndex: form.categorieIndex
                onActivated: index => form.setCategorieIndex(index)
            }
            DateField {
                objectName: "editDateField"
                Layout.fillWidth: true
                label: "Date du document"
                labelBackground: Theme.surfaceContainerLow
                dateText: form.dateText
                onClicked: datePicker.openOn(form.dateUnix)
            }
            OutlinedTextField {
                id: tagsField
                objectName: "editTagsField"
                Layout.fillWidth: true
                label: "Tags (séparés par des virgules)"
                placeholderText: "ex : client-dupont, Q1-2026"
                labelBackground: Theme.surfaceContainerLow
                text: form.tagsText
            }
            OutlinedTextArea {
                id: notesField
                objectName: "editNotesField"
                Layout.fillWidth: true
                label: "Notes"
                labelBackground: Theme.surfaceContainerLow
                minimumLines: 1
                maximumLines: 3
                text: form.notes
            }
            Text {
                objectName: "editErrorText"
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

    FilledButton {
        objectName: "editSaveButton"
        Layout.fillWidth: true
        text: form.saving ? "Enregistrement…" : "Enregistrer"
        iconName: "save"
        busy: form.saving
        enabled: !form.saving
        onClicked: sheet._save()
    }

    DatePickerDialog {
        id: datePicker
        objectName: "editDatePicker"
        minimumDate: form.minimumDate
        maximumDate: form.maximumDate
        onPicked: unixSeconds => form.setPickedDate(unixSeconds)
    }
}
