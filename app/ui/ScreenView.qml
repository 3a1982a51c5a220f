import QtQuick

// Shows the screen a route names. Screens that later areas build show a
// plain placeholder page with their name until then.
Item {
    id: view
    property string screen
    property var routeArguments: ({})

    // name → [file, takes the route's arguments]
    readonly property var known: ({
        "LoadingScreen": ["LoadingScreen.qml", false],
        "OnboardingScreen": ["screens/OnboardingScreen.qml", false],
        "LoginScreen": ["screens/LoginScreen.qml", false],
        "LegalScreen": ["screens/LegalScreen.qml", false]
    })

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            const entry = view.known[view.screen]
            if (entry)
                setSource(entry[0], entry[1] ? { routeArguments: view.routeArguments } : {})
            else
                setSource("PlaceholderScreen.qml", { screenName: view.screen || "Page introuvable" })
        }
    }
}
