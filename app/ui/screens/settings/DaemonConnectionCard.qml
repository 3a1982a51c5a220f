import QtQuick
import QtQuick.Layouts
import Quorval

// The daemon link: its state, what lives on the server, and the button that
// connects again to the default endpoint (SettingsScreenState.reconnect).
Card {
    id: card
    required property SettingsScreenState screenState
    objectName: "daemonCard"
    Layout.fillWidth: true

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            spacing: 10
            PulsingDot { connected: DaemonProvider.isConnected }
            Text {
                objectName: "daemonStatus"
                text: DaemonProvider.isConnected ? "Connecté au serveur QUORVAL" : "Déconnecté du serveur"
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: DaemonProvider.isConnected ? "#2E7D32" : Theme.onSurfaceVariant
            }
        }
        Text {
            Layout.fillWidth: true
            text: "Tes données (CRM, devis, trésorerie) vivent sur le serveur QUORVAL, accessibles depuis ce PC comme depuis ton mobile."
            font: Typography.bodySmall
            color: Theme.alpha(Theme.onSurfaceVariant, 0.8)
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "reconnectButton"
            Layout.fillWidth: true
            busy: card.screenState.reconnecting
            enabled: !card.screenState.reconnecting
            text: card.screenState.reconnecting ? "Connexion…" : DaemonProvider.isConnected ? "Reconnecter" : "Se connecter"
            iconName: DaemonProvider.isConnected ? "refresh" : "wifi"
            onClicked: card.screenState.reconnect()
        }
    }
}
