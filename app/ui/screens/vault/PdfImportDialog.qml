import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The review of a PDF before its import: what the analysis proposes for the
// vault (name, category, date, tags, notes) and, when ticked, the cash-flow
// entry to book with it (direction, amount, label, category). "Importer"
// hands it back; a refused amount keeps the dialog open with everything
// typed. The cross, "Annuler" and Escape import nothing; a tap beside the
// dialog does not close it.
Dialog {
    id: dialog
    required property PdfImportDialogState form

    objectName: "importDialog"
    width: parent ? Math.min(488, parent.width - 32) : 488
    closePolicy: T.Popup.CloseOnEscape
    // Closed in any way but by an accepted import: nothing is imported.
    onClosed: form.cancel()

    function _submit() {
        if (form.submit(nomField.text, tagsField.text, notesField.text, montantField.text, libelleField.text))
            dialog.close()
    }

    Connections {
        target: dialog.form
        function onChanged() {
            categorieChoice.currentIndex = dialog.form.categorieIndex
            fluxChoice.currentIndex = dialog.form.fluxIndex
            tresoChoice.currentIndex = dialog.form.categorieTresoIndex
            tresoBox.checked = dialog.form.createTreso
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Icon { name: "picture_as_pdf"; filled: false; size: 28; color: Theme.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                text: "Importer le PDF"
                font: Typography.titleLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "importFileName"
                Layout.fillWidth: true
                text: dialog.form.fileName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.bodySmall
                color: Theme.outline
            }
        }
        IconButton {
            objectName: "importCloseButton"
            iconName: "close"
            toolTip: "Fermer"
            onClicked: dialog.close()
        }
    }

    Flickable {
        objectName: "importForm"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(fields.implicitHeight,
                                         dialog.parent ? dialog.parent.height - 220 : fields.implicitHeight)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12

            PdfImportSectionHeader { iconName: "folder"; title: "Document (Coffre)" }
            OutlinedTextField {
                id: nomField
                objectName: "importNomField"
                Layout.fillWidth: true
                label: "Nom du document"
                labelBackground: Theme.surfaceContainerHigh
                text: dialog.form.nom
            }
            Dropdown {
                id: categorieChoice
                objectName: "importCategorieChoice"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                label: "Catégorie"
                labelBackground: Theme.surfaceContainerHigh
                model: dialog.form.categorieLabels
                icons: dialog.form.categorieIcons
                currentIndex: dialog.form.categorieIndex
                onActivated: index => dialog.form.setCategorieIndex(index)
            }
            DateField {
                objectName: "importDateField"
                Layout.fillWidth: true
                label: "Date du document"
                labelBackground: Theme.surfaceContainerHigh
                dateText: dialog.form.dateText
                onClicked: datePicker.openOn(dialog.form.dateUnix)
            }
            OutlinedTextField {
                id: tagsField
                objectName: "importTagsField"
                Layout.fillWidth: true
                label: "Tags (séparés par des virgules)"
                placeholderText: "ex : fournisseur, Q2-2026"
                labelBackground: Theme.surfaceContainerHigh
                text: dialog.form.tagsText
            }
            OutlinedTextArea {
                id: notesField
                objectName: "importNotesField"
                Layout.fillWidth: true
                label: "Notes"
                labelBackground: Theme.surfaceContainerHigh
                minimumLines: 1
                maximumLines: 2
                text: dialog.form.notes
            }

            Divider { Layout.fillWidth: true; Layout.topMargin: 4 }
            PdfImportSectionHeader { iconName: "account_balance_wallet"; title: "Trésorerie" }
            Checkbox {
                id: tresoBox
                objectName: "importTresoBox"
                text: "Créer une entrée trésorerie"
                checked: dialog.form.createTreso
                onToggled: dialog.form.createTreso = checked
            }

            // Hidden, not emptied, while the box is cleared.
            ColumnLayout {
                objectName: "importTresoFields"
                Layout.fillWidth: true
                visible: dialog.form.createTreso
                spacing: 12
                SegmentedButton {
                    id: fluxChoice
                    objectName: "importFluxChoice"
                    Layout.alignment: Qt.AlignHCenter
                    model: ["Sortie (dépense)", "Entrée (recette)"]
                    icons: ["arrow_upward", "arrow_downward"]
                    currentIndex: dialog.form.fluxIndex
                    onActivated: index => dialog.form.setFluxIndex(index)
                }
                OutlinedTextField {
                    id: montantField
                    objectName: "importMontantField"
                    Layout.fillWidth: true
                    label: "Montant TTC (€)"
                    placeholderText: "0.00"
                    prefixText: "€ "
                    labelBackground: Theme.surfaceContainerHigh
                    field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: dialog.form.montant
                    errorText: dialog.form.errorText
                }
                OutlinedTextField {
                    id: libelleField
                    objectName: "importLibelleField"
                    Layout.fillWidth: true
                    label: "Libellé"
                    labelBackground: Theme.surfaceContainerHigh
                    text: dialog.form.libelle
                }
                Dropdown {
                    id: tresoChoice
                    objectName: "importTresoCategorieChoice"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    label: "Catégorie trésorerie"
                    labelBackground: Theme.surfaceContainerHigh
                    model: dialog.form.categoriesTreso
                    currentIndex: dialog.form.categorieTresoIndex
                    onActivated: index => dialog.form.setCategorieTresoIndex(index)
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "importCancelButton"
            text: "Annuler"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "importSubmitButton"
            text: "Importer"
            iconName: "save"
            enabled: nomField.text.trim() !== ""
            onClicked: dialog._submit()
        }
    ]

    DatePickerDialog {
        id: datePicker
        objectName: "importDatePicker"
        minimumDate: dialog.form.minimumDate
        maximumDate: dialog.form.maximumDate
        onPicked: unixSeconds => dialog.form.setPickedDate(unixSeconds)
    }
}
