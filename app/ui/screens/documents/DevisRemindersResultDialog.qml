import QtQuick
import QtQuick.Layouts
import Quorval

// What the daemon did with the reminders: the drafts it created (each with
// an "Ouvrir" button when its link is a web address), the invoices it could
// not draft, and a reminder that the user sends them from Gmail.
// openLink(url) asks for a draft to be opened in the browser, openGmail()
// for the mailbox's drafts page.
Dialog {
    id: dialog
    required property var outcome
    signal openLink(string url)
    signal openGmail()

    readonly property var drafts: outcome.drafts
    readonly property var errors: outcome.errors

    title: outcome.title
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight

    Flickable {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: Math.min(column.implicitHeight, 360)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 6

            Text {
                visible: dialog.drafts.length > 0
                text: "Brouillons créés :"
                font: Typography.titleSmall
                color: Theme.onSurface
            }
            Repeater {
                model: dialog.drafts
                RowLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12
                    Icon { name: "check_circle"; size: 20; color: "#388E3C" }
                    ColumnLayout {
                        Layout.fillWidth: true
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
                    TextButton {
                        objectName: "openDraft" + index
                        visible: modelData.link !== ""
                        text: "Ouvrir"
                        onClicked: dialog.openLink(modelData.link)
                    }
                }
            }

            Text {
                Layout.topMargin: 6
                visible: dialog.errors.length > 0
                text: "Erreurs :"
                font: Typography.titleSmall
                color: Theme.error
            }
            Repeater {
                model: dialog.errors
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Icon { name: "error"; filled: false; size: 20; color: Theme.error }
                    ColumnLayout {
                        Layout.fillWidth: true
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
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "💡 Ouvrez Gmail, relisez chaque brouillon et envoyez-le manuellement."
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "openGmail"
            visible: dialog.drafts.length > 0
            text: "Ouvrir Gmail"
            onClicked: dialog.openGmail()
        },
        FilledButton {
            objectName: "closeResult"
            text: "Fermer"
            onClicked: dialog.accept()
        }
    ]
}
