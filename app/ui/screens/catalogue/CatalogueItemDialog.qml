import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The creation or change of a catalogue item: its type, name, optional
// description, price excluding VAT, unit and VAT rate. The fields are
// checked only on "Enregistrer"; a refused save keeps the dialog open with
// its values and says why in failed(message).
Dialog {
    id: dialog
    // "" for a new item.
    property string itemId: ""
    signal failed(string message)

    objectName: "catalogueItemDialog"
    title: form.editing ? "Modifier la prestation" : "Ajouter au catalogue"
    width: parent ? Math.min(520, parent.width - 48) : 520
    closePolicy: T.Popup.CloseOnEscape
    onAboutToHide: form.dismiss()

    function _save() {
        form.save(typePicker.currentIndex, nomField.text, descriptionField.text,
                  prixField.text, uniteField.text, tvaField.text)
    }

    CatalogueItemDialogState {
        id: form
        itemId: dialog.itemId
        onSaved: dialog.close()
        onFailed: message => dialog.failed(message)
    }

    Flickable {
        objectName: "catalogueItemForm"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(fields.implicitHeight,
                                         dialog.parent ? dialog.parent.height - 260 : fields.implicitHeight)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12

            Text {
                Layout.topMargin: 6
                text: "Type (URSSAF)"
                font: Typography.labelLarge
                color: dialog.scheme.onSurfaceVariant
            }
            Dropdown {
                id: typePicker
                objectName: "typePicker"
                scheme: dialog.scheme
                Layout.fillWidth: true
                model: form.typeLabels
                currentIndex: form.typeIndex
            }
            OutlinedTextField {
                id: nomField
                objectName: "nomField"
                scheme: dialog.scheme
                Layout.fillWidth: true
                label: "Nom"
                labelBackground: dialog.scheme.surfaceContainerHigh
                text: form.nom
                errorText: form.nomError
                Component.onCompleted: forceActiveFocus()
            }
            OutlinedTextField {
                id: descriptionField
                objectName: "descriptionField"
                scheme: dialog.scheme
                Layout.fillWidth: true
                label: "Description (optionnel)"
                labelBackground: dialog.scheme.surfaceContainerHigh
                text: form.description
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                OutlinedTextField {
                    id: prixField
                    objectName: "prixField"
                    scheme: dialog.scheme
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Prix HT"
                    labelBackground: dialog.scheme.surfaceContainerHigh
                    field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: form.prix
                    errorText: form.prixError
                }
                OutlinedTextField {
                    id: uniteField
                    objectName: "uniteField"
                    scheme: dialog.scheme
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    label: "Unité (ex: m2, h)"
                    labelBackground: dialog.scheme.surfaceContainerHigh
                    text: form.unite
                    errorText: form.uniteError
                }
            }
            OutlinedTextField {
                id: tvaField
                objectName: "tvaField"
                scheme: dialog.scheme
                Layout.fillWidth: true
                label: "TVA (%)"
                labelBackground: dialog.scheme.surfaceContainerHigh
                field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: form.tva
                errorText: form.tvaError
                onAccepted: dialog._save()
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "cancelButton"
            scheme: dialog.scheme
            text: "Annuler"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "saveButton"
            scheme: dialog.scheme
            // The spinner stands in for the label while the save runs.
            Layout.preferredWidth: Math.max(implicitWidth, 136)
            text: form.saving ? "" : "Enregistrer"
            busy: form.saving
            enabled: !form.saving
            onClicked: dialog._save()
        }
    ]
}
