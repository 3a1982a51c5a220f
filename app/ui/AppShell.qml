import QtQuick
import Quorval

// The four-tab shell: the current shell screen above the navigation bar.
// Reading the badges creates the sandbox and documents holders the first
// time the shell is shown.
Rectangle {
    id: shell
    objectName: "appShell"
    property string screen
    property var routeArguments: ({})
    color: "#fbf8ff"

    readonly property var tabs: [
        { label: "Accueil", icon: "house", badge: DevisProvider.facturesEnRetardAvecEmail },
        { label: "Agent", icon: "logo", badge: 0 },
        { label: "Fichiers", icon: "folder", badge: SandboxProvider.unseenCount },
        { label: "Réglages", icon: "gear", badge: 0 }
    ]

    ScreenView {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        screen: shell.screen
        routeArguments: shell.routeArguments
    }

    // TODO(look): the kit's navigation bar (indicator, icons, badge)
    Rectangle {
        id: bar
        objectName: "navigationBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 80
        color: "#efedf4"

        Item {
            anchors.fill: parent
            Repeater {
                model: shell.tabs.length
                delegate: Item {
                    id: tab
                    required property int index
                    readonly property var entry: shell.tabs[index]
                    readonly property bool selected: Router.selectedTab === index
                    objectName: "tab_" + index
                    x: index * width
                    width: bar.width / shell.tabs.length
                    height: bar.height

                    Rectangle {
                        id: indicator
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        width: 64; height: 32; radius: 16
                        color: tab.selected ? "#dfe0ff" : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: tab.entry.icon
                            font.pixelSize: 11
                            font.bold: tab.selected
                        }
                        Rectangle {
                            objectName: "badge_" + tab.index
                            visible: tab.entry.badge > 0
                            anchors { right: parent.right; top: parent.top; rightMargin: 8 }
                            height: 16; width: Math.max(16, badgeText.implicitWidth + 8); radius: 8
                            color: "#ba1a1a"
                            Text {
                                id: badgeText
                                objectName: "badgeText_" + tab.index
                                anchors.centerIn: parent
                                text: String(tab.entry.badge)
                                color: "white"
                                font.pixelSize: 11
                            }
                        }
                    }
                    Text {
                        objectName: "tabLabel_" + tab.index
                        anchors { horizontalCenter: parent.horizontalCenter; top: indicator.bottom; topMargin: 4 }
                        text: tab.entry.label
                        font.pixelSize: 12
                        font.bold: tab.selected
                    }
                    TapHandler { onTapped: Router.selectTab(tab.index) }
                }
            }
        }
    }
}
