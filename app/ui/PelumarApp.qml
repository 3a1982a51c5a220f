import QtQuick
import Quorval

// The root of the screen tree: one window that shows the router's pages,
// bottom first; only the top page is visible, the pages under it keep their
// state until they are shown again.
Window {
    id: root
    objectName: "pelumarApp"
    visible: false  // titled, sized, placed and shown by WindowSetup
    color: Theme.surface

    // Set by the root once the window's first frame is shown; what that
    // frame does not need waits for it (the loading screen's logo).
    property bool firstFrameShown: false

    // A message that a closing page leaves for the one under it
    // (Router.pop({ snack: text })): shown by the window, since the page
    // that had it is gone. The bar is made with the first such message: the
    // loading screen's frame then goes without its controls and their
    // modules (its file is not even compiled before).
    property var handoverSnack: null
    Connections {
        target: Router
        function onPopped(location, result) {
            if (!result || typeof result.snack !== "string" || result.snack === "")
                return
            if (!root.handoverSnack)
                root.handoverSnack = Qt.createComponent("widgets/SnackBar.qml")
                                         .createObject(root.contentItem, { objectName: "handoverSnack" })
            root.handoverSnack.showTone(result.snack, result.tone || "", 4000)
        }
    }

    Repeater {
        id: pages
        objectName: "routePages"
        model: Router.pages

        delegate: Loader {
            required property int index
            required property string location
            required property string screen
            required property string screenFile
            required property bool inShell
            required property var screenArguments

            objectName: "page_" + location
            width: root.width
            height: root.height
            visible: index === Router.pages.count - 1
            Component.onCompleted: setSource(inShell ? "AppShell.qml" : "ScreenView.qml",
                                             { screen: screen, screenFile: screenFile,
                                               routeArguments: screenArguments })
        }
    }
}
