import QtQuick
import QtQuick.Layouts
import Quorval

// "Enregistrer en trésorerie ?": after an invoice was saved as paid, the
// offer to book the payment in the ledger. answered(true) follows "Oui,
// enregistrer"; "Plus tard" and any other way of closing it answer false.
Dialog {
    id: dialog
    property alias text: message.text
    property bool _accepted: false
    signal answered(bool accepted)

    title: "Enregistrer en trésorerie ?"
    onOpened: _accepted = false
    onClosed: answered(_accepted)

    Label {
        id: message
        objectName: "tresorerieOfferText"
        Layout.fillWidth: true
        color: Theme.onSurfaceVariant
    }

    buttons: [
        TextButton {
            objectName: "tresorerieLater"
            text: "Plus tard"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "tresorerieAccept"
            text: "Oui, enregistrer"
            onClicked: { dialog._accepted = true; dialog.accept() }
        }
    ]
}
