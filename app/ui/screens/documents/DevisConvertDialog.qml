import QtQuick
import QtQuick.Layouts
import Quorval

// "Convertir en facture": the payment delay of the invoice a quote becomes,
// 15, 30, 45 or 60 days (30 at first). chosen(days) follows "Convertir";
// "Annuler" and any other way of closing it choose nothing.
Dialog {
    id: dialog
    signal chosen(int days)
    readonly property var delays: [15, 30, 45, 60]

    title: "Convertir en facture"

    Label {
        text: "Délai de paiement :"
        color: Theme.onSurfaceVariant
    }
    SegmentedButton {
        id: delay
        objectName: "delayChoice"
        Layout.topMargin: 4
        model: ["15 j", "30 j", "45 j", "60 j"]
        currentIndex: 1
    }

    buttons: [
        TextButton {
            objectName: "convertCancel"
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "convertConfirm"
            text: "Convertir"
            onClicked: { dialog.chosen(dialog.delays[delay.currentIndex]); dialog.accept() }
        }
    ]
}
