import QtQuick
import QtQuick.Layouts
import Quorval

// "Sessions IA récentes": the three newest conversations that hold a
// message; the daemon's active one is outlined. A tap switches the
// conversation to it (nothing is sent to the daemon) and opens the agents.
ColumnLayout {
    id: panel
    objectName: "recentSessions"
    property HomeScreenState homeState
    visible: homeState.connected && homeState.sessions.length > 0
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text { Layout.fillWidth: true; text: "Sessions IA récentes"; font: Typography.titleMedium; color: Theme.onSurface }
        TextButton { text: "Voir tout"; onClicked: Router.go("/agents") }
    }
    Repeater {
        model: panel.homeState.sessions
        Rectangle {
            id: card
            required property var modelData
            required property int index
            readonly property bool active: modelData.active
            objectName: "sessionCard" + index
            Layout.fillWidth: true
            implicitHeight: 60
            radius: 12
            color: Theme.surfaceContainerHigh
            border.width: active ? 1 : 0
            border.color: Theme.alpha(Theme.primary, 0.45)
            MouseArea {
                objectName: "sessionOpen" + card.index
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.homeState.openSession(card.modelData.id)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 12
                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: 18
                    color: card.active ? Theme.primaryContainer : Theme.surfaceContainerHighest
                    Icon { anchors.centerIn: parent; name: "smart_toy"; size: 18; color: card.active ? Theme.primary : Theme.onSurfaceVariant }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        objectName: "sessionTitle"
                        Layout.fillWidth: true
                        text: card.modelData.title
                        textFormat: Text.PlainText
                        font.family: Typography.bodyMedium.family
                        font.pixelSize: Typography.bodyMedium.pixelSize
                        font.weight: card.active ? Font.DemiBold : Font.Normal
                        color: Theme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "sessionWhen"
                        visible: text !== ""
                        text: card.modelData.subtitle
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
                Pill { objectName: "sessionCount"; text: card.modelData.countText }
                Icon { name: "chevron_right"; size: 20; color: Theme.onSurfaceVariant }
            }
        }
    }
}
