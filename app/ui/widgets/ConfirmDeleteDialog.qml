import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The confirmation of a deletion: its title and text, "Annuler" (keeps
// everything) and "Supprimer" (filled, in the error colour). accepted()
// follows "Supprimer" only; any other way of closing it counts as no.
Dialog {
    id: dialog
    property string text: ""

    Label {
        objectName: "confirmText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.onSurfaceVariant
    }

    buttons: [
        TextButton {
            objectName: "confirmCancel"
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "confirmDelete"
            text: "Supprimer"
            containerColor: Theme.error
            contentColor: Theme.onError
            onClicked: dialog.accept()
        }
    ]
}
