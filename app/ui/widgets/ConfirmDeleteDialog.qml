import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The confirmation of a deletion: its title and text, "Annuler" (keeps
// everything) and "Supprimer" (filled, in the error colour; `confirmText`
// and `confirmColor` name and colour another destructive action, such as
// emptying). accepted() follows that button only; any other way of closing
// it counts as no.
Dialog {
    id: dialog
    property string text: ""
    property string confirmText: "Supprimer"
    property color confirmColor: dialog.scheme.error
    property color confirmContentColor: dialog.scheme.onError

    Label {
        objectName: "confirmText"
        scheme: dialog.scheme
        Layout.fillWidth: true
        text: dialog.text
        // The texts quote names of the user's data.
        textFormat: Text.PlainText
        color: dialog.scheme.onSurfaceVariant
    }

    buttons: [
        TextButton {
            objectName: "confirmCancel"
            scheme: dialog.scheme
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "confirmDelete"
            scheme: dialog.scheme
            text: dialog.confirmText
            containerColor: dialog.confirmColor
            contentColor: dialog.confirmContentColor
            onClicked: dialog.accept()
        }
    ]
}
