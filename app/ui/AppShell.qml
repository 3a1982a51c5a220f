import QtQuick
import Quorval

// The four-tab shell: the current shell screen above the navigation bar.
// Reading the badges creates the sandbox and documents holders the first
// time the shell is shown.
Rectangle {
    id: shell
    objectName: "appShell"
    property string screen
    property string screenFile
    property var routeArguments: ({})
    color: Theme.surface

    // Counted while shown, so that snack bars stand above the navigation bar.
    property bool _counted: false
    function _count(shown) {
        if (shown === _counted)
            return
        _counted = shown
        ShellInsets.shownShells += shown ? 1 : -1
    }
    onVisibleChanged: _count(visible)
    Component.onCompleted: { ShellInsets.barHeight = bar.height; _count(visible) }
    Component.onDestruction: _count(false)

    ScreenView {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        screen: shell.screen
        screenFile: shell.screenFile
        routeArguments: shell.routeArguments
    }

    NavigationBar {
        id: bar
        objectName: "navigationBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        currentIndex: Router.selectedTab
        onActivated: index => Router.selectTab(index)

        NavigationBarItem {
            index: 0
            objectName: "tab_0"
            text: "Accueil"
            iconName: "home"
            badge: String(DevisProvider.facturesEnRetardAvecEmail.length)
            badgeVisible: DevisProvider.facturesEnRetardAvecEmail.length > 0
        }
        NavigationBarItem {
            index: 1
            objectName: "tab_1"
            text: "Agent"
            iconItem: Component { PelumarLogo { size: 24 } }
        }
        NavigationBarItem {
            index: 2
            objectName: "tab_2"
            text: "Fichiers"
            iconName: "folder"
            badge: String(SandboxProvider.unseenCount)
            badgeVisible: SandboxProvider.unseenCount > 0
        }
        NavigationBarItem {
            index: 3
            objectName: "tab_3"
            text: "Réglages"
            iconName: "settings"
        }
    }
}
