import QtQuick
import QtQuick.Layouts
import Quorval

// "Sauvegarder comme modèle": the name of the new template, prefilled with
// the document's object. confirmed(name) follows "Sauvegarder" or Enter
// with the name trimmed; "Annuler" and any other way of closing it save
// nothing.
Dialog {
    id: dialog
    property string name: ""
    signal confirmed(string name)

    title: "Sauvegarder comme modèle"

    function _submit() {
        dialog.confirmed(nameField.text.trim())
        dialog.accept()
    }

    OutlinedTextField {
        id: nameField
        objectName: "templateNameField"
        Layout.fillWidth: true
        Layout.topMargin: 6
        label: "Nom du modèle"
        placeholderText: "ex: Forfait mensuel web, Prestation journée…"
        labelBackground: Theme.surfaceContainerHigh
        text: dialog.name
        onAccepted: dialog._submit()
        Component.onCompleted: forceActiveFocus()
    }

    buttons: [
        TextButton {
            objectName: "saveTemplateCancel"
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "saveTemplateConfirm"
            text: "Sauvegarder"
            onClicked: dialog._submit()
        }
    ]
}
