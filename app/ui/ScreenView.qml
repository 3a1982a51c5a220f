import QtQuick

// Shows the screen of a route: the route table (Router) names the screen and
// its file. A screen that is not built yet shows a plain placeholder page
// with its name; routes with parameters or extras hand them to the screen as
// `routeArguments`.
Item {
    id: view
    property string screen
    property string screenFile
    property var routeArguments: ({})

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            if (view.screenFile.length === 0)
                setSource("PlaceholderScreen.qml", { screenName: view.screen || "Page introuvable" })
            else if (Object.keys(view.routeArguments).length > 0)
                setSource(view.screenFile, { routeArguments: view.routeArguments })
            else
                setSource(view.screenFile)
        }
    }
}
