import QtQuick
import QtQuick.Layouts
import Quorval

// The daily follow-up reminder: a bell, "Rappels quotidiens" and what the
// reminder does, then its time (a button that changes it) and its switch,
// both usable only while the daemon is connected. While `busy` a small
// progress stands in their place. The switch shows the holder's state: it
// asks (enableRequested, disableRequested) and moves once the holder did.
Card {
    id: card
    property bool busy: false
    signal enableRequested()
    signal disableRequested()
    signal changeTimeRequested()

    readonly property bool on: CrmProvider.hasReminder
    readonly property bool connected: DaemonProvider.isConnected

    objectName: "reminderCard"
    kind: "filled"
    padding: 12

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.on ? Theme.primaryContainer : Theme.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: card.on ? "notifications_active" : "notifications_none"
                filled: card.on
                size: 22
                color: card.on ? Theme.primary : Theme.onSurfaceVariant
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Rappels quotidiens"
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                objectName: "reminderSubtitle"
                Layout.fillWidth: true
                text: card.on ? "QUORVAL vous alerte chaque jour à " + CrmProvider.reminderTime
                      : card.connected ? "Activez pour recevoir vos relances chaque matin"
                      : "Connectez le daemon pour activer"
                font: Typography.bodySmall
                color: card.on ? Theme.primary : Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        CircularProgress {
            objectName: "reminderBusy"
            visible: card.busy
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            strokeWidth: 2
        }
        TextButton {
            objectName: "reminderTimeButton"
            visible: !card.busy && card.on
            enabled: card.connected
            text: CrmProvider.reminderTime
            onClicked: card.changeTimeRequested()
        }
        Switch {
            objectName: "reminderSwitch"
            visible: !card.busy
            enabled: card.connected
            checkable: false
            checked: card.on
            Accessible.name: card.on ? "Désactiver les rappels" : "Activer les rappels"
            onClicked: card.on ? card.disableRequested() : card.enableRequested()
        }
    }
}
