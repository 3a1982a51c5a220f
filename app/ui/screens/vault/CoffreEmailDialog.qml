import QtQuick
import QtQuick.Layouts
import Quorval

// The accountant's address for the export's e-mail, drafted in the user's
// Gmail mailbox: "Créer le brouillon" goes on only with an address that
// holds a "@" (trimmed); otherwise the dialog stays as it is.
Dialog {
    id: dialog
    required property CoffreScreenState screenState
    signal addressChosen(string address)

    objectName: "emailDialog"
    title: "Email comptable"
    width: parent ? Math.min(440, parent.width - 32) : 440
    onOpened: addressField.field.forceActiveFocus()

    function _create() {
        if (!dialog.screenState.acceptsAddress(addressField.text))
            return
        const address = addressField.text.trim()
        dialog.close()
        dialog.addressChosen(address)
    }

    Text {
        Layout.fillWidth: true
        text: "Un brouillon Gmail sera créé avec le résumé de l'export.\nVous devrez l'envoyer vous-même depuis Gmail."
        wrapMode: Text.Wrap
        font: Typography.bodyMedium
        color: Theme.onSurfaceVariant
    }
    OutlinedTextField {
        id: addressField
        objectName: "emailAddressField"
        Layout.fillWidth: true
        Layout.topMargin: 8
        label: "Email du comptable"
        placeholderText: "comptable@cabinet-exemple.fr"
        leadingIconName: "email"
        labelBackground: Theme.surfaceContainerHigh
        field.inputMethodHints: Qt.ImhEmailCharactersOnly
        onAccepted: dialog._create()
    }

    buttons: [
        TextButton {
            objectName: "emailCancelButton"
            text: "Annuler"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "emailCreateButton"
            text: "Créer le brouillon"
            onClicked: dialog._create()
        }
    ]
}
