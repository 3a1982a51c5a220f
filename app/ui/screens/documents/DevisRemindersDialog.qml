import QtQuick
import QtQuick.Layouts
import Quorval

// The confirmation of the reminder drafts: one row per overdue invoice with
// a client e-mail (`rows`: [{title, subtitle}]). confirmed() follows
// "Créer les brouillons"; anything else creates nothing.
Dialog {
    id: dialog
    required property var rows
    signal confirmed()

    title: "Créer les brouillons de relance"
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight

    Label {
        objectName: "remindersIntro"
        Layout.fillWidth: true
        text: dialog.rows.length + " brouillon(s) Gmail seront créés (un par facture en retard avec email).\n"
              + "Vous devrez les envoyer vous-même depuis Gmail."
        color: Theme.onSurfaceVariant
    }
    ListView {
        objectName: "remindersRows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: Math.min(contentHeight, 320)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.rows
        delegate: RowLayout {
            required property var modelData
            width: ListView.view.width
            spacing: 12
            Icon { name: "mail"; filled: false; size: 20; color: Theme.primary }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    font: Typography.bodyMedium
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.subtitle
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "remindersCancel"
            text: "Annuler"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "remindersConfirm"
            text: "Créer les brouillons"
            iconName: "forward_to_inbox"
            onClicked: { dialog.confirmed(); dialog.accept() }
        }
    ]
}
