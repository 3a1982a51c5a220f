import QtQuick
import QtQuick.Layouts
import Quorval

// The Google Workspace card (`google`) or the Microsoft 365 one: whether
// the daemon holds an authorisation, the services it opens, the accounts
// with their switch and removal, the button that adds one, and the last
// failure. Every value is SettingsProvider's; a switch shows it and a
// change takes effect when the holder notifies.
Card {
    id: card
    required property bool google
    required property AccountConnections connections
    signal removeRequested(string accountId, string email)

    objectName: google ? "googleCard" : "microsoftCard"
    Layout.fillWidth: true
    padding: 0

    readonly property color brand: google ? "#4CAF50" : "#0078D4"
    readonly property bool connecting: google ? SettingsProvider.googleConnecting : SettingsProvider.microsoftConnecting
    readonly property bool authorized: google ? SettingsProvider.googleAuthorized : SettingsProvider.microsoftAuthorized
    readonly property string error: google ? SettingsProvider.googleError : SettingsProvider.microsoftError
    readonly property var accounts: google ? connections.googleAccounts : connections.microsoftAccounts
    readonly property color statusColor: connecting ? Theme.primary : authorized ? brand : Theme.onSurfaceVariant
    readonly property string letter: google ? "G" : "M"

    function serviceValue(service) {
        if (card.google)
            return SettingsProvider.authorizedServices.indexOf(service.id) >= 0
        if (service.needsAccount)
            return SettingsProvider.microsoftAuthorized
        return SettingsProvider.disabledGroups.indexOf(service.id) < 0
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        Rectangle {
            objectName: "connectorHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 28
            radius: 12
            color: card.authorized ? Qt.tint(Theme.surfaceContainerHighest, Theme.alpha(card.brand, 0.08)) : Theme.surfaceContainerHigh
            // Square lower corners: the strip runs into the card's body.
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
            RowLayout {
                id: headerRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                spacing: 12
                Icon {
                    name: card.connecting ? "sync" : card.authorized ? "verified_user" : "manage_accounts"
                    size: 26
                    color: card.statusColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: card.google ? "Google Workspace" : "Microsoft 365"
                        textFormat: Text.PlainText
                        font: Typography.titleMedium
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "connectorStatus"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.connecting ? "Connexion en cours, autorisez dans le navigateur…"
                            : card.authorized ? (card.google ? card.connections.googleSummary : card.connections.microsoftSummary)
                            : "Non connecté : activez les services souhaités"
                        font: Typography.bodySmall
                        color: card.statusColor
                        elide: Text.ElideRight
                    }
                }
                CircularProgress {
                    visible: card.connecting
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    strokeWidth: 2
                }
            }
        }

        Repeater {
            model: card.google ? card.connections.googleServices : card.connections.microsoftServices
            delegate: RowLayout {
                id: serviceRow
                required property var modelData
                readonly property bool value: card.serviceValue(modelData)
                objectName: "service_" + modelData.id
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 12
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 14
                enabled: !card.connecting
                Text { textFormat: Text.PlainText; text: serviceRow.modelData.emoji; font.pixelSize: 22 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        text: serviceRow.modelData.label
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: Theme.onSurface
                        opacity: serviceRow.value ? 1 : 0.55
                    }
                    Text {
                        Layout.fillWidth: true
                        text: serviceRow.modelData.description
                        textFormat: Text.PlainText
                        font: Typography.bodySmall
                        color: Theme.onSurface
                        opacity: 0.45
                        elide: Text.ElideRight
                    }
                }
                Switch {
                    objectName: "serviceSwitch_" + serviceRow.modelData.id
                    checkable: false
                    checked: serviceRow.value
                    accent: card.brand
                    enabled: !card.connecting
                    Accessible.name: serviceRow.modelData.label
                    onClicked: {
                        if (card.google)
                            card.connections.toggleGoogleService(!serviceRow.value)
                        else
                            card.connections.toggleMicrosoftService(serviceRow.modelData.id,
                                                                    serviceRow.modelData.needsAccount,
                                                                    !serviceRow.value)
                    }
                }
            }
        }

        Divider { Layout.fillWidth: true; visible: card.accounts.length > 0; Layout.topMargin: 6 }
        Text {
            objectName: "accountsCaption"
            visible: card.accounts.length > 0
            Layout.leftMargin: 16
            Layout.topMargin: 8
            text: "Comptes connectés"
            font: Typography.labelSmall
            color: Theme.onSurfaceVariant
        }
        Repeater {
            model: card.accounts
            delegate: RowLayout {
                id: accountRow
                required property var modelData
                required property int index
                objectName: "account_" + index
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 4
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    radius: 15
                    color: accountRow.modelData.isActive ? Theme.alpha(card.brand, 0.15) : Theme.surfaceContainerHigh
                    Text {
                        anchors.centerIn: parent
                        text: card.letter
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        color: accountRow.modelData.isActive ? card.brand : Theme.onSurfaceVariant
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        Layout.fillWidth: true
                        text: accountRow.modelData.email
                        textFormat: Text.PlainText
                        font: Typography.bodyMedium
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: accountRow.modelData.isActive
                        text: "Actif"
                        font: Typography.labelSmall
                        color: card.brand
                    }
                }
                TextButton {
                    objectName: "activateButton"
                    visible: !accountRow.modelData.isActive
                    text: "Activer"
                    implicitHeight: 32
                    onClicked: card.connections.switchAccount(card.google, accountRow.modelData.id)
                }
                IconButton {
                    objectName: "removeAccountButton"
                    iconName: "close"
                    toolTip: "Supprimer ce compte"
                    contentColor: Theme.error
                    onClicked: card.removeRequested(accountRow.modelData.id, accountRow.modelData.email)
                }
            }
        }

        Divider { Layout.fillWidth: true; Layout.topMargin: 8 }
        FilledButton {
            objectName: "addAccountButton"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            enabled: !card.connecting
            iconName: "add"
            containerColor: card.google ? Theme.primary : "#0078D4"
            contentColor: card.google ? Theme.onPrimary : "white"
            text: card.google ? (card.authorized ? "Ajouter un compte Google" : "Connecter Google Workspace")
                              : (card.authorized ? "Ajouter un compte Microsoft" : "Connecter Microsoft 365")
            onClicked: card.connections.addAccount(card.google)
        }
        Rectangle {
            objectName: "connectorError"
            visible: card.error !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            implicitHeight: errorRow.implicitHeight + 16
            radius: 8
            color: Theme.errorContainer
            RowLayout {
                id: errorRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                spacing: 8
                Icon { visible: card.google; name: "error"; size: 18; color: Theme.onErrorContainer }
                Text {
                    objectName: "connectorErrorText"
                    Layout.fillWidth: true
                    text: card.error
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.onErrorContainer
                    wrapMode: Text.Wrap
                }
            }
        }
        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            spacing: 6
            Icon { name: "lock"; size: 13; color: Theme.alpha(Theme.onSurfaceVariant, 0.7) }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.google ? "Plusieurs comptes possibles (pro + perso). Toutes les permissions sont accordées ensemble."
                                  : "Plusieurs comptes possibles (pro + perso). Word et Excel fonctionnent en local sans compte."
                font: Typography.bodySmall
                color: Theme.alpha(Theme.onSurfaceVariant, 0.7)
                wrapMode: Text.Wrap
            }
        }
    }
}
