import QtQuick
import QtQuick.Layouts
import Quorval

// Logging an exchange from the contact page: the kind as chips ("note" at
// first) and the description. "Ajouter" closes it once the daemon took the
// exchange; a failure says "Erreur lors de l'ajout." (failed()) and keeps
// the dialog with its text and kind. Nothing can close it by a button
// while the save runs; a save left running completes without a message.
Dialog {
    id: dialog
    required property var contact
    signal failed(string message)

    objectName: "interactionDialog"
    title: "Interaction · " + (contact ? contact.displayName : "")
    width: parent ? Math.min(400 + 48, parent.width - 24) : 448

    CrmInteractionLog {
        id: log
        contactId: dialog.contact ? dialog.contact.id : ""
        onFinished: saved => {
            if (saved)
                dialog.close()
            else if (dialog.visible)
                dialog.failed("Erreur lors de l'ajout.")
        }
    }

    onOpened: textField.field.forceActiveFocus()

    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: "Type"
        font: Typography.labelLarge
        color: Theme.onSurfaceVariant
    }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: log.kinds
            CrmChoiceChip {
                required property var modelData
                objectName: "dialogKind_" + modelData.kind
                text: modelData.label
                fontSize: 12
                selected: log.kind === modelData.kind
                onTapped: log.kind = modelData.kind
            }
        }
    }
    OutlinedTextArea {
        id: textField
        objectName: "interactionText"
        Layout.fillWidth: true
        label: "Description"
        placeholderText: "Détails de l'échange…"
        minimumLines: 3
        maximumLines: 4
        labelBackground: Theme.surfaceContainerHigh
        onTextChanged: log.content = text
    }

    buttons: [
        TextButton {
            objectName: "interactionCancel"
            text: "Annuler"
            enabled: !log.saving
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "interactionAdd"
            text: log.saving ? "Ajout…" : "Ajouter"
            iconName: "add"
            busy: log.saving
            enabled: log.canSubmit
            onClicked: log.submit()
        }
    ]
}
