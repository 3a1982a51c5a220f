import QtQuick
import QtQuick.Layouts
import Quorval

// The state of the daemon link, of the agents' browser and of the files:
// three cards of equal width. Offline, the daemon card connects; a browser
// that was not found leads to the settings; the files card to the sandbox.
RowLayout {
    id: row
    property HomeScreenState homeState
    spacing: 8

    HomeInfoCard {
        objectName: "statusDaemon"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        iconName: row.homeState.connected ? "power" : "power_off"
        label: "Daemon"
        value: row.homeState.connected ? "Connecté" : "Hors ligne"
        accent: row.homeState.connected ? "#43A047" : "#E53935"
        actionText: row.homeState.connected ? "" : "Connecter"
        onTapped: row.homeState.connectDaemon()
    }
    HomeInfoCard {
        objectName: "statusBrowser"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        iconName: "language"
        label: "Navigateur"
        value: row.homeState.browserValue
        accent: row.homeState.browserReady ? "#1E88E5" : "#FB8C00"
        actionText: row.homeState.browserReady ? "" : "Configurer"
        onTapped: Router.go("/settings")
    }
    HomeInfoCard {
        objectName: "statusFiles"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        iconName: "folder"
        label: "Fichiers"
        value: row.homeState.filesCountText
        accent: Theme.primary
        actionText: "Voir"
        badgeCount: row.homeState.unseenCount
        onTapped: Router.go("/sandbox")
    }
}
