import QtQuick
import QtQuick.Layouts
import Quorval

// One scheduled task: a lightning icon (in the accent colour when on), its
// name, schedule, last and next runs and instruction; on the right its
// switch, which shows the stored state until the reload after a change
// brings the new one, and the edit and delete buttons.
Card {
    id: card
    required property string taskId
    required property string name
    required property string prompt
    required property string schedule
    required property string scheduleLabel
    required property bool enabled
    required property string lastRunLabel
    required property string nextRunLabel
    signal toggleRequested(bool wanted)
    signal editRequested()
    signal deleteRequested()

    objectName: "taskCard_" + taskId
    kind: "outlined"

    RowLayout {
        width: parent.width
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: "bolt"
            filled: card.enabled
            size: 28
            color: card.enabled ? Theme.primary : Theme.outline
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            Text {
                objectName: "taskName"
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: card.enabled ? Theme.onSurface : Theme.onSurfaceVariant
                opacity: card.enabled ? 1 : 0.7
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 6
                Icon { name: "schedule"; filled: false; size: 16; color: Theme.onSurfaceVariant }
                Text {
                    objectName: "scheduleLabel"
                    text: card.scheduleLabel
                    textFormat: Text.PlainText
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
            Text {
                objectName: "lastRunLabel"
                text: card.lastRunLabel
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                visible: card.nextRunLabel !== ""
                spacing: 6
                Icon { name: "alarm"; filled: false; size: 16; color: Theme.primary }
                Text {
                    objectName: "nextRunLabel"
                    text: card.nextRunLabel
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.primary
                }
            }
            Text {
                objectName: "taskPrompt"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.prompt !== ""
                text: card.prompt
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 14
                font.italic: true
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 0
            Switch {
                objectName: "taskSwitch"
                Layout.alignment: Qt.AlignHCenter
                checkable: false
                checked: card.enabled
                Accessible.name: card.enabled ? "Désactiver" : "Activer"
                onClicked: card.toggleRequested(!card.enabled)
            }
            IconButton {
                objectName: "editButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "edit"
                toolTip: "Modifier"
                onClicked: card.editRequested()
            }
            IconButton {
                objectName: "deleteButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "delete"
                toolTip: "Supprimer"
                onClicked: card.deleteRequested()
            }
        }
    }
}
