import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The confirmation of the account's deletion: what goes, and the word
// "SUPPRIMER" to type before the button may be pressed. accepted() follows
// that button only; any other way of closing it counts as no.
Dialog {
    id: dialog
    required property PersonalData personalData
    objectName: "deleteAccountDialog"
    title: "Supprimer définitivement mon compte ?"
    onOpened: word.field.forceActiveFocus()

    Label {
        objectName: "deleteAccountText"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: dialog.scheme.onSurfaceVariant
        text: "Cette action est IRRÉVERSIBLE. Seront supprimés :\n\n"
              + "• toutes vos données métier (devis, factures, CRM, trésorerie, coffre, historiques)\n"
              + "• vos connexions Google / Microsoft\n"
              + "• votre compte QUORVAL\n\n"
              + "💡 Pensez à exporter vos données d'abord.\n\n"
              + "Pour confirmer, tapez SUPPRIMER :"
    }
    OutlinedTextField {
        id: word
        objectName: "confirmationField"
        Layout.fillWidth: true
        placeholderText: "SUPPRIMER"
        labelBackground: dialog.scheme.surfaceContainerHigh
    }

    buttons: [
        TextButton {
            objectName: "deleteAccountBack"
            text: "Retour"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "deleteAccountConfirm"
            text: "Supprimer définitivement"
            containerColor: dialog.scheme.error
            contentColor: dialog.scheme.onError
            enabled: dialog.personalData.isConfirmationWord(word.text)
            onClicked: dialog.accept()
        }
    ]
}
