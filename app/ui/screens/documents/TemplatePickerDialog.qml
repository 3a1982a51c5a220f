import QtQuick
import QtQuick.Layouts
import Quorval

// "Charger un modèle": the templates offered, with their type, object and
// number of lines; chosen(template) follows a tap on one. The delete button
// asks first; a deletion that the daemon accepted removes the tile, a
// failed one keeps it and says why.
Dialog {
    id: dialog
    required property var templates
    signal chosen(var template)

    // The dialog's own copy: deletions change it, not the holder's list.
    property var list: templates.slice()

    width: parent ? Math.min(520, parent.width - 48) : 520
    height: parent ? Math.min(600, parent.height - 48) : 600

    TemplatePickerState {
        id: deletion
        onDeleted: id => dialog.list = dialog.list.filter(t => t.id !== id)
        onFailed: text => failure.text = text
    }

    RowLayout {
        Layout.fillWidth: true
        Icon { name: "content_copy"; filled: false; size: 24; color: Theme.primary }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: "Charger un modèle"
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "templateCount"
            text: String(dialog.list.length)
            textFormat: Text.PlainText
            font: Typography.titleMedium
            color: Theme.onSurfaceVariant
        }
    }

    Label {
        id: failure
        objectName: "templateFailure"
        Layout.fillWidth: true
        visible: text !== ""
        color: Theme.error
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            objectName: "templatesEmpty"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: dialog.list.length === 0
            spacing: 8
            Icon { Layout.alignment: Qt.AlignHCenter; name: "content_copy"; filled: false; size: 40; color: Theme.outline }
            Text {
                Layout.fillWidth: true
                text: "Aucun modèle enregistré."
                horizontalAlignment: Text.AlignHCenter
                font: Typography.bodyLarge
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: "Remplissez un formulaire et appuyez sur 🔖 pour créer votre premier modèle."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }

        ListView {
            objectName: "templateList"
            anchors.fill: parent
            visible: dialog.list.length > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.list
            delegate: ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                width: ListView.view.width
                spacing: 0
                Divider { Layout.fillWidth: true; visible: entry.index > 0 }
                ListTile {
                    id: tile
                    objectName: "template" + entry.index
                    Layout.fillWidth: true
                    leftPadding: 8
                    rightPadding: 4
                    text: entry.modelData.name
                    onClicked: { dialog.chosen(entry.modelData); dialog.accept() }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            radius: 18
                            color: Theme.secondaryContainer
                            Text {
                                anchors.centerIn: parent
                                text: deletion.initialOf(entry.modelData)
                                textFormat: Text.PlainText
                                font: Typography.titleMedium
                                color: Theme.onSecondaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text {
                                Layout.fillWidth: true
                                text: entry.modelData.name
                                textFormat: Text.PlainText
                                font: Typography.bodyLarge
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "templateSubtitle"
                                Layout.fillWidth: true
                                text: deletion.subtitleOf(entry.modelData)
                                textFormat: Text.PlainText
                                font: Typography.bodyMedium
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        IconButton {
                            objectName: "deleteTemplate"
                            iconName: "delete"
                            toolTip: "Supprimer"
                            onClicked: confirmComponent.createObject(dialog.contentItem, { template: entry.modelData }).open()
                        }
                    }
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "templateCancel"
            text: "Annuler"
            onClicked: dialog.reject()
        }
    ]

    Component {
        id: confirmComponent
        ConfirmDeleteDialog {
            required property var template
            objectName: "deleteTemplateDialog"
            title: "Supprimer le modèle ?"
            text: "« " + template.name + " » sera définitivement supprimé."
            onAccepted: { failure.text = ""; deletion.remove(template.id) }
            onClosed: destroy()
        }
    }
}
