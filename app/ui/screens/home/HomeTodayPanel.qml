import QtQuick
import QtQuick.Layouts
import Quorval

// "Aujourd'hui": the CRM follow-ups due within 48 hours (overdue ones
// first) and the enabled automations, next run first, in one card. Only
// while the daemon is connected and one of the two lists holds something.
ColumnLayout {
    id: panel
    objectName: "todayPanel"
    property HomeScreenState homeState
    readonly property bool hasFollowups: homeState.followupCount > 0
    readonly property bool hasTasks: homeState.taskCount > 0
    visible: homeState.connected && (hasFollowups || hasTasks)
    spacing: 8

    component PanelHeader: RowLayout {
        id: head
        property string iconName
        property string title
        property int count
        property string route
        spacing: 8
        Layout.fillWidth: true
        Icon { name: head.iconName; size: 18; color: Theme.primary }
        Text {
            text: head.title
            font.family: Typography.titleSmall.family
            font.pixelSize: Typography.titleSmall.pixelSize
            font.bold: true
            color: Theme.primary
        }
        Rectangle {
            implicitWidth: countText.implicitWidth + 14
            implicitHeight: 20
            radius: 10
            color: Theme.primaryContainer
            Text {
                id: countText
                objectName: head.objectName + "Count"
                anchors.centerIn: parent
                text: String(head.count)
                font: Typography.labelSmall
                color: Theme.onPrimaryContainer
            }
        }
        Item { Layout.fillWidth: true }
        TextButton { text: "Voir tout"; onClicked: Router.go(head.route) }
    }

    component MoreTile: Text {
        id: more
        property string route
        Layout.fillWidth: true
        Layout.leftMargin: 8
        topPadding: 6
        bottomPadding: 6
        visible: text !== ""
        font: Typography.labelLarge
        color: Theme.primary
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: Router.go(more.route) }
    }

    component Avatar: Rectangle {
        id: avatar
        property alias text: letters.text
        property string iconName: ""
        property color ink: Theme.primary
        implicitWidth: 36
        implicitHeight: 36
        radius: 18
        color: Theme.primaryContainer
        Text { id: letters; anchors.centerIn: parent; visible: avatar.iconName === ""; textFormat: Text.PlainText; font: Typography.labelLarge; color: avatar.ink }
        Icon { anchors.centerIn: parent; visible: avatar.iconName !== ""; name: avatar.iconName; size: 18; color: avatar.ink }
    }

    Text {
        text: "Aujourd'hui"
        font: Typography.titleMedium
        color: Theme.onSurface
    }
    Card {
        Layout.fillWidth: true
        padding: 8
        ColumnLayout {
            width: parent.width
            spacing: 4

            PanelHeader {
                objectName: "followupHeader"
                visible: panel.hasFollowups
                iconName: "contacts"
                title: "Relances CRM"
                count: panel.homeState.followupCount
                route: "/crm"
            }
            Repeater {
                model: panel.hasFollowups ? panel.homeState.followups : []
                Item {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "followupTile" + index
                    Layout.fillWidth: true
                    implicitHeight: 52
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: Router.go("/crm") }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        Avatar { text: tile.modelData.initials }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text {
                                objectName: "followupName"
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                textFormat: Text.PlainText
                                font: Typography.bodyMedium
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: tile.modelData.company
                                textFormat: Text.PlainText
                                font: Typography.bodySmall
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            objectName: "followupLabel"
                            text: tile.modelData.label
                            font: Typography.labelMedium
                            color: tile.modelData.late ? Theme.error : Theme.primary
                        }
                    }
                }
            }
            MoreTile { objectName: "followupMore"; text: panel.homeState.followupMore; route: "/crm" }

            Divider { Layout.fillWidth: true; visible: panel.hasFollowups && panel.hasTasks }

            PanelHeader {
                objectName: "taskHeader"
                visible: panel.hasTasks
                iconName: "schedule"
                title: "Automatisations"
                count: panel.homeState.taskCount
                route: "/scheduler"
            }
            Repeater {
                model: panel.hasTasks ? panel.homeState.tasks : []
                Item {
                    id: taskTile
                    required property var modelData
                    required property int index
                    objectName: "taskTile" + index
                    Layout.fillWidth: true
                    implicitHeight: 52
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: Router.go("/scheduler") }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        Avatar { iconName: "bolt"; color: Theme.secondaryContainer; ink: Theme.onSecondaryContainer }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text {
                                objectName: "taskName"
                                Layout.fillWidth: true
                                text: taskTile.modelData.name
                                textFormat: Text.PlainText
                                font: Typography.bodyMedium
                                color: Theme.onSurface
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: taskTile.modelData.nextRun
                                textFormat: Text.PlainText
                                font: Typography.bodySmall
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        Icon { name: "chevron_right"; size: 20; color: Theme.onSurfaceVariant }
                    }
                }
            }
            MoreTile { objectName: "taskMore"; text: panel.homeState.taskMore; route: "/scheduler" }
        }
    }
}
