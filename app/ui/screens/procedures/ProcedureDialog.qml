import QtQuick
import QtQuick.Layouts
import Quorval

// The creation or edit of a procedure: title and content (both required),
// category with suggestions, tags separated by commas. confirmed(values)
// follows a confirmation whose checks pass; the dialog then closes.
Dialog {
    id: dialog
    required property var fields
    required property bool editing
    signal confirmed(var values)

    objectName: "procedureDialog"
    title: editing ? "Modifier la procédure" : "Nouvelle procédure métier"
    width: parent ? Math.min(600, parent.width - 48) : 600
    height: parent ? Math.min(700, parent.height - 48) : 700

    function _submit() {
        if (!form.validate(titleField.text, contentField.text))
            return
        dialog.confirmed({ id: dialog.fields.id, title: titleField.text, content: contentField.text,
                           category: categoryField.text, tags: tagsField.text })
        dialog.close()
    }

    ProcedureForm { id: form }

    OutlinedTextField {
        id: titleField
        objectName: "titleField"
        Layout.fillWidth: true
        Layout.topMargin: 6
        label: "Titre *"
        placeholderText: "Ex : Processus de facturation client"
        labelBackground: Theme.surfaceContainerHigh
        text: dialog.fields.title
        errorText: form.titleError
        Component.onCompleted: forceActiveFocus()
    }

    OutlinedTextField {
        id: categoryField
        objectName: "categoryField"
        Layout.fillWidth: true
        Layout.topMargin: 6
        label: "Catégorie"
        placeholderText: "Ex : Facturation"
        labelBackground: Theme.surfaceContainerHigh
        text: dialog.fields.category
        property bool picked: false
        onTextChanged: picked = false

        SuggestionPopup {
            objectName: "categorySuggestions"
            model: form.suggestions(categoryField.text)
            visible: categoryField.field.activeFocus && !categoryField.picked && model.length > 0
            onChosen: text => { categoryField.text = text; categoryField.picked = true }
        }
    }

    OutlinedTextField {
        id: tagsField
        objectName: "tagsField"
        Layout.fillWidth: true
        Layout.topMargin: 6
        label: "Tags (séparés par des virgules)"
        placeholderText: "Ex : facture, client, délai"
        labelBackground: Theme.surfaceContainerHigh
        text: dialog.fields.tags
    }

    OutlinedTextArea {
        id: contentField
        objectName: "contentField"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.topMargin: 6
        label: "Contenu (Markdown) *"
        maximumLines: 0
        labelBackground: Theme.surfaceContainerHigh
        placeholderText: "## Étapes\n1. Créer la facture dans le logiciel\n2. Envoyer par e-mail\n3. Relancer à J+30 si impayé\n\n## Règles\n- Délai de paiement : 30 jours\n- Escompte : 2% si paiement comptant"
        text: dialog.fields.content
        errorText: form.contentError
    }

    buttons: [
        TextButton {
            objectName: "cancelButton"
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "saveButton"
            text: dialog.editing ? "Mettre à jour" : "Sauvegarder"
            onClicked: dialog._submit()
        }
    ]
}
