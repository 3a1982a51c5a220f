import QtQuick
import QtQuick.Layouts
import Quorval

// The contact's notes: shown, or edited in place ("Annuler" puts the stored
// notes back, "Sauvegarder" keeps the editor until the daemon took them).
ContactSectionCard {
    id: card
    required property var pageState
    readonly property string notes: pageState.contact ? pageState.contact.notes : ""

    iconName: "sticky_note_2"
    title: "Notes"
    trailing: [
        IconButton {
            objectName: "editNotesButton"
            visible: !card.pageState.editingNotes
            iconName: "edit"
            toolTip: "Modifier les notes"
            onClicked: card.pageState.startEditingNotes()
        }
    ]

    Text {
        textFormat: Text.PlainText
        objectName: "notesText"
        Layout.fillWidth: true
        visible: !card.pageState.editingNotes
        text: card.notes !== "" ? card.notes : "Aucune note."
        wrapMode: Text.Wrap
        lineHeight: 1.3
        font.family: Typography.bodyMedium.family
        font.pixelSize: Typography.bodyMedium.pixelSize
        font.italic: card.notes === ""
        color: card.notes !== "" ? Theme.onSurface : Theme.outline
    }

    OutlinedTextArea {
        id: editor
        objectName: "notesEditor"
        Layout.fillWidth: true
        visible: card.pageState.editingNotes
        minimumLines: 3
        maximumLines: 12
        placeholderText: "Ajoutez des notes sur ce contact…"
        labelBackground: Theme.surface
        onTextChanged: if (card.pageState.editingNotes) card.pageState.notesText = text
        onVisibleChanged: {
            if (visible) {
                text = card.pageState.notesText
                field.forceActiveFocus()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: card.pageState.editingNotes
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "cancelNotesButton"
            text: "Annuler"
            enabled: !card.pageState.savingNotes
            onClicked: card.pageState.cancelNotes()
        }
        FilledButton {
            objectName: "saveNotesButton"
            text: card.pageState.savingNotes ? "Enregistrement…" : "Sauvegarder"
            busy: card.pageState.savingNotes
            enabled: !card.pageState.savingNotes
            onClicked: card.pageState.saveNotes()
        }
    }
}
