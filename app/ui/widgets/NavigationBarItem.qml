import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// One destination of the NavigationBar: its icon (filled when selected,
// outlined otherwise) in an indicator pill, its label always shown, and an
// optional badge. A custom icon (e.g. the product logo) goes in `iconItem`.
T.AbstractButton {
    id: item
    required property int index
    property NavigationBar bar: parent ? parent.parent : null
    property string iconName: ""
    property Component iconItem: null
    property string badge: ""
    property bool badgeVisible: false
    readonly property bool selected: bar !== null && bar.currentIndex === index

    Layout.fillWidth: true
    Layout.fillHeight: true
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text
    Accessible.role: Accessible.PageTab
    onClicked: if (bar) bar.activated(index)

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                id: indicator
                anchors.horizontalCenter: parent.horizontalCenter
                width: item.selected ? 64 : 32
                height: 32
                radius: 16
                color: item.selected ? Theme.secondaryContainer : "transparent"
                Behavior on width { NumberAnimation { duration: Motion.scaled(200); easing.type: Easing.OutCubic } }

                StateLayer {
                    control: item
                    tint: Theme.onSurface
                    width: 64
                    anchors.fill: undefined
                    anchors.centerIn: parent
                    height: 32
                    radius: 16
                }
                FocusRing { control: item; anchors.fill: undefined; anchors.centerIn: parent; width: 64; height: 32; radius: 20 }

                Icon {
                    anchors.centerIn: parent
                    visible: item.iconItem === null
                    name: item.iconName
                    filled: item.selected
                    size: 24
                    color: item.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                }
                Loader {
                    anchors.centerIn: parent
                    sourceComponent: item.iconItem
                }
                Badge {
                    objectName: "navBadge" + item.index
                    visible: item.badgeVisible
                    text: item.badge
                    x: parent.width / 2 + (small ? 6 : 4)
                    y: small ? 4 : 2
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: item.text
                textFormat: Text.PlainText
                font: Typography.labelMedium
                color: item.selected ? Theme.onSurface : Theme.onSurfaceVariant
            }
        }
    }
}
