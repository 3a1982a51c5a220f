import QtQuick
import QtQuick.Layouts
import Quorval

// The quick log of an exchange with a contact, a bottom sheet opened by a
// rightward swipe of its card: the contact's name, the kinds as chips
// ("note" at first), the text, and "Ajouter". A save closes it once the
// daemon said so; a failure leaves it open with its text and kind. It has
// no cancel button: dragging it down or a tap beside it closes it.
BottomSheet {
    id: sheet
    required property var contact

    objectName: "quickLogSheet"

    CrmInteractionLog {
        id: log
        contactId: sheet.contact ? sheet.contact.id : ""
        onFinished: saved => { if (saved) sheet.close() }
    }

    onOpened: textField.field.forceActiveFocus()

    Text {
        textFormat: Text.PlainText
        objectName: "quickLogName"
        Layout.fillWidth: true
        text: sheet.contact ? sheet.contact.displayName : ""
        font.family: Typography.family
        font.pixelSize: 16
        font.weight: Font.Bold
        color: Theme.onSurface
        elide: Text.ElideRight
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: -12
        text: "Enregistrer un échange rapide"
        font: Typography.bodySmall
        color: Theme.outline
    }

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        contentWidth: kinds.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: kinds
            spacing: 6
            Repeater {
                model: log.kinds
                CrmChoiceChip {
                    required property var modelData
                    objectName: "kind_" + modelData.kind
                    text: modelData.label
                    fontSize: 11
                    selected: log.kind === modelData.kind
                    onTapped: log.kind = modelData.kind
                }
            }
        }
    }

    OutlinedTextArea {
        id: textField
        objectName: "quickLogText"
        Layout.fillWidth: true
        placeholderText: "Détails de l'échange…"
        minimumLines: 2
        maximumLines: 3
        labelBackground: Theme.surfaceContainerLow
        onTextChanged: log.content = text
    }

    FilledButton {
        objectName: "quickLogAdd"
        Layout.fillWidth: true
        text: log.saving ? "Ajout…" : "Ajouter"
        iconName: "add_comment"
        busy: log.saving
        enabled: log.canSubmit
        onClicked: log.submit()
    }
}
