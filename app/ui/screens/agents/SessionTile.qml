import QtQuick
import QtQuick.Layouts
import Quorval

// One conversation session of the panel: its title and, under it, the time
// of its last change and its message count; the active one tinted and
// outlined. A click on another session selects it; its menu offers
// "Renommer", "Vider le chat" and, except for "default", "Supprimer".
Rectangle {
    id: tile
    required property string sessionId
    required property string title
    required property string detail
    required property bool active
    required property bool deletable
    signal selected()
    signal renameRequested()
    signal clearRequested()
    signal deleteRequested()

    objectName: "session_" + sessionId
    implicitHeight: row.implicitHeight + 16
    radius: 12
    color: active ? Theme.secondaryContainer : (hover.hovered ? Theme.alpha(Theme.onSurface, 0.06) : "transparent")
    border.width: active ? 1 : 0
    border.color: Theme.primary

    HoverHandler { id: hover }
    TapHandler {
        onTapped: if (!tile.active) tile.selected()
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 4 }
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: "chat"
            filled: tile.active
            size: 20
            color: tile.active ? Theme.primary : Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "sessionTitle"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: tile.active ? Font.DemiBold : Font.Normal
                color: tile.active ? Theme.onSecondaryContainer : Theme.onSurface
            }
            Text {
                objectName: "sessionDetail"
                visible: tile.detail !== ""
                text: tile.detail
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        IconButton {
            id: menuButton
            objectName: "sessionMenuButton"
            Layout.alignment: Qt.AlignTop
            iconName: "more_vert"
            toolTip: "Options"
            onClicked: menu.popup(menuButton, 0, menuButton.height)
        }
    }

    Menu {
        id: menu
        objectName: "sessionMenu"
        MenuItem {
            objectName: "renameItem"
            text: "Renommer"
            iconName: "edit"
            onTriggered: tile.renameRequested()
        }
        MenuItem {
            objectName: "clearItem"
            text: "Vider le chat"
            iconName: "cleaning_services"
            tint: Theme.dark ? "#FFB74D" : "#E65100"
            onTriggered: tile.clearRequested()
        }
        MenuItem {
            objectName: "deleteItem"
            text: "Supprimer"
            iconName: "delete"
            tint: Theme.error
            visible: tile.deletable
            height: visible ? implicitHeight : 0
            onTriggered: tile.deleteRequested()
        }
    }
}
