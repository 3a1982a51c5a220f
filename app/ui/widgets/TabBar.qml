import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// Primary tabs: one tab per label of `model`, the selected one in the
// primary colour over a 3-pixel indicator, a thin rule under the row.
// `activated(index)` follows a choice; `currentIndex` is the selection.
// `icons` may name a small icon shown before a tab's label ("" for none).
Item {
    id: tabs
    property var model: []
    property var icons: []
    property int currentIndex: 0
    signal activated(int index)

    implicitHeight: 48
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: tabs.model
            T.TabButton {
                id: tab
                required property int index
                required property string modelData
                readonly property bool selected: tabs.currentIndex === index
                objectName: "tab" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData
                font: Typography.titleSmall
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.checked: selected
                onClicked: { tabs.currentIndex = index; tabs.activated(index) }

                readonly property string iconName: tabs.icons[index] !== undefined ? tabs.icons[index] : ""
                readonly property color _content: tab.selected ? Theme.primary : Theme.onSurfaceVariant
                contentItem: Item {
                    implicitWidth: label.implicitWidth + (tabIcon.visible ? tabIcon.width + 6 : 0)
                    implicitHeight: label.implicitHeight
                    Row {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        spacing: 6
                        Icon {
                            id: tabIcon
                            anchors.verticalCenter: parent.verticalCenter
                            visible: tab.iconName !== ""
                            name: tab.iconName
                            size: 16
                            color: tab._content
                        }
                        Text {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, tab.availableWidth - (tabIcon.visible ? tabIcon.width + 6 : 0))
                            text: tab.text
                            textFormat: Text.PlainText
                            font: tab.font
                            color: tab._content
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                }
                background: Item {
                    StateLayer { control: tab; tint: tab.selected ? Theme.primary : Theme.onSurface }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 16, tab.contentItem.implicitWidth + 16)
                        height: 3
                        radius: 1.5
                        visible: tab.selected
                        color: Theme.primary
                    }
                    FocusRing { control: tab; anchors.margins: 2 }
                }
            }
        }
    }
    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Theme.surfaceContainerHighest
    }
}
