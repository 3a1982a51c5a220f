import QtQuick
import QtQuick.Layouts
import Quorval

// "Actions rapides": four shortcuts while the daemon is connected, wrapping
// onto more lines on a narrow window; offline, one button that connects.
ColumnLayout {
    id: panel
    objectName: "quickActions"
    property HomeScreenState homeState
    spacing: 8

    Text {
        text: "Actions rapides"
        font: Typography.titleMedium
        color: Theme.onSurface
    }
    Flow {
        Layout.fillWidth: true
        visible: panel.homeState.connected
        spacing: 8
        Repeater {
            model: [
                { name: "actionCrm", label: "CRM", icon: "contacts", route: "/crm" },
                { name: "actionDevis", label: "Générer un devis", icon: "request_quote", route: "/devis" },
                { name: "actionTresorerie", label: "Trésorerie", icon: "account_balance_wallet", route: "/tresorerie" },
                { name: "actionCoffre", label: "Coffre", icon: "folder_special", route: "/coffre" }
            ]
            Chip {
                required property var modelData
                objectName: modelData.name
                text: modelData.label
                iconName: modelData.icon
                onClicked: Router.go(modelData.route)
            }
        }
    }
    FilledButton {
        objectName: "connectButton"
        Layout.fillWidth: true
        visible: !panel.homeState.connected
        iconName: "power"
        text: "Connecter le Daemon"
        onClicked: panel.homeState.connectDaemon()
    }
}
