import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/settings" (the fourth tab): one scrolling page of grouped
// cards — the daemon link, the model and the business procedures, the
// Google and Microsoft 365 connections, the automations and the CRM, the
// business profile, the catalogue and the display switches, the account,
// personal data and the about box. It keeps no state of its own: every
// value is a holder's, and the page follows their notifications.
Rectangle {
    id: screen
    objectName: "settingsScreen"
    color: Theme.surface

    SettingsScreenState {
        id: pageState
        onSnackRequested: (text, tone, duration) => snack.showTone(text, tone, duration)
    }
    AccountConnections {
        id: accountLinks
        onSnackRequested: (text, tone, duration) => snack.showTone(text, tone, duration > 0 ? duration : 4000)
    }
    PersonalData {
        id: dataRights
        onSnackRequested: (text, tone, duration) => snack.showTone(text, tone, duration > 0 ? duration : 4000)
        onConfirmationRequested: screen._showDeleteDialog()
    }

    function _showDeleteDialog() { deleteDialogComponent.createObject(screen).open() }
    function _openProfileSheet() { profileSheetComponent.createObject(screen).open() }
    function _confirmRemoval(google, accountId, email) {
        removeDialogComponent.createObject(screen, {
            google: google, accountId: accountId,
            text: "Le compte " + email + " sera déconnecté d'QUORVAL."
        }).open()
    }

    readonly property bool _dark: ThemeProvider.mode === ThemeProvider.Dark
    readonly property var _user: AuthProvider.user

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Paramètres"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTip: "Actualiser"
                enabled: !SettingsProvider.isLoading
                onClicked: pageState.refresh()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "settingsLoading"
                anchors.centerIn: parent
                visible: SettingsProvider.isLoading
            }

            Flickable {
                id: page
                objectName: "settingsPage"
                anchors.fill: parent
                visible: !SettingsProvider.isLoading
                contentHeight: list.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: list
                    x: Math.max(16, (page.width - width) / 2)
                    y: 8
                    width: Math.min(720, page.width - 32)
                    spacing: 8

                    SettingsGroupHeader { iconName: "cable"; title: "Connexion" }
                    SettingsSubLabel { text: "Daemon Rust" }
                    DaemonConnectionCard { screenState: pageState }

                    SettingsGroupHeader { Layout.topMargin: 20; iconName: "smart_toy"; title: "Agent & IA" }
                    SettingsSubLabel { text: "Modèle IA" }
                    ModelInfoCard {}
                    SettingsSubLabel { Layout.topMargin: 6; text: "Mémoire métier" }
                    ProceduresCard { screenState: pageState }

                    SettingsGroupHeader { Layout.topMargin: 20; iconName: "hub"; title: "Intégrations" }
                    ConnectorCard {
                        google: true
                        connections: accountLinks
                        onRemoveRequested: (accountId, email) => screen._confirmRemoval(true, accountId, email)
                    }
                    ConnectorCard {
                        Layout.topMargin: 4
                        google: false
                        connections: accountLinks
                        onRemoveRequested: (accountId, email) => screen._confirmRemoval(false, accountId, email)
                    }

                    SettingsGroupHeader { Layout.topMargin: 20; iconName: "schedule"; title: "Automatisations" }
                    Card {
                        Layout.fillWidth: true
                        padding: 4
                        ColumnLayout {
                            width: parent.width
                            spacing: 0
                            SettingsEntry {
                                objectName: "schedulerEntry"
                                text: "Tâches planifiées"
                                subtitle: "Créer et gérer les automatisations récurrentes"
                                iconName: "schedule"
                                onClicked: Router.push("/scheduler")
                            }
                            Divider { Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16 }
                            SettingsEntry {
                                objectName: "crmEntry"
                                text: "CRM · Contacts"
                                subtitle: "Gérer vos prospects, clients et partenaires"
                                iconName: "contacts"
                                onClicked: Router.push("/crm")
                            }
                        }
                    }

                    SettingsGroupHeader { Layout.topMargin: 20; iconName: "person"; title: "Profil & Apparence" }
                    ProfileSection { onEditRequested: screen._openProfileSheet() }
                    Card {
                        Layout.fillWidth: true
                        padding: 4
                        SettingsEntry {
                            objectName: "catalogueEntry"
                            width: parent.width
                            text: "Mon Catalogue"
                            subtitle: "Gérez vos tarifs et prestations"
                            iconName: "menu_book"
                            onClicked: Router.push("/catalogue")
                        }
                    }
                    Card {
                        Layout.fillWidth: true
                        padding: 4
                        ColumnLayout {
                            width: parent.width
                            spacing: 0
                            SettingsEntry {
                                objectName: "themeEntry"
                                text: "Thème sombre"
                                subtitle: screen._dark ? "Interface sombre activée" : "Interface claire activée"
                                iconName: screen._dark ? "dark_mode" : "light_mode"
                                showChevron: false
                                trailing: Component {
                                    Switch {
                                        objectName: "themeSwitch"
                                        checkable: false
                                        checked: screen._dark
                                        Accessible.name: "Thème sombre"
                                        onClicked: ThemeProvider.toggle()
                                    }
                                }
                                onClicked: ThemeProvider.toggle()
                            }
                            Divider { Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16 }
                            SettingsEntry {
                                objectName: "panelEntry"
                                text: "Panneau historique à droite"
                                subtitle: UiPrefsProvider.sessionPanelRight ? "Le panneau s'affiche à droite du chat"
                                                                           : "Le panneau s'affiche à gauche du chat"
                                iconName: UiPrefsProvider.sessionPanelRight ? "table_rows" : "view_sidebar"
                                showChevron: false
                                trailing: Component {
                                    Switch {
                                        objectName: "panelSwitch"
                                        checkable: false
                                        checked: UiPrefsProvider.sessionPanelRight
                                        Accessible.name: "Panneau historique à droite"
                                        onClicked: UiPrefsProvider.setSessionPanelRight(!UiPrefsProvider.sessionPanelRight)
                                    }
                                }
                                onClicked: UiPrefsProvider.setSessionPanelRight(!UiPrefsProvider.sessionPanelRight)
                            }
                        }
                    }

                    SettingsGroupHeader { Layout.topMargin: 20; iconName: "manage_accounts"; title: "Compte & Application" }
                    Card {
                        objectName: "accountCard"
                        Layout.fillWidth: true
                        padding: 4
                        ColumnLayout {
                            width: parent.width
                            spacing: 0
                            RowLayout {
                                visible: screen._user !== null && screen._user !== undefined
                                Layout.fillWidth: true
                                Layout.margins: 12
                                spacing: 12
                                Rectangle {
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radius: 20
                                    color: Theme.primaryContainer
                                    Text {
                                        objectName: "accountInitials"
                                        anchors.centerIn: parent
                                        text: pageState.initialsOf(screen._user ? screen._user.email : null)
                                        textFormat: Text.PlainText
                                        font: Typography.titleMedium
                                        color: Theme.onPrimaryContainer
                                    }
                                }
                                Text {
                                    objectName: "accountEmail"
                                    Layout.fillWidth: true
                                    text: screen._user && screen._user.email ? screen._user.email : ""
                                    textFormat: Text.PlainText
                                    font: Typography.bodyLarge
                                    color: Theme.onSurface
                                    elide: Text.ElideRight
                                }
                            }
                            Divider {
                                visible: screen._user !== null && screen._user !== undefined
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                            }
                            SettingsEntry {
                                objectName: "adminEntry"
                                visible: AuthProvider.isAdmin
                                text: "Administration"
                                subtitle: "Gérer les utilisateurs"
                                iconName: "admin_panel_settings"
                                onClicked: Router.push("/admin")
                            }
                            SettingsEntry {
                                objectName: "signOutEntry"
                                text: "Se déconnecter"
                                iconName: "logout"
                                showChevron: false
                                onClicked: pageState.signOut()
                            }
                        }
                    }
                    SettingsSubLabel { Layout.topMargin: 6; text: "Mes données" }
                    PersonalDataCard {
                        personalData: dataRights
                    }
                    AboutCard { Layout.topMargin: 12; screenState: pageState }
                }
            }
        }
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: profileSheetComponent
        ProfileEditSheet {
            onSavedProfile: snack.showTone("✅ Profil sauvegardé", "success", 2000)
            onMessageRequested: (text, tone) => snack.showTone(text, tone, 4000)
            onClosed: destroy()
        }
    }
    Component {
        id: removeDialogComponent
        ConfirmDeleteDialog {
            property bool google
            property string accountId
            objectName: "removeAccountDialog"
            title: "Supprimer ce compte ?"
            confirmColor: "#D32F2F"
            confirmContentColor: "white"
            onAccepted: accountLinks.removeAccount(google, accountId)
            onClosed: destroy()
        }
    }
    Component {
        id: deleteDialogComponent
        DeleteAccountDialog {
            personalData: dataRights
            onAccepted: dataRights.confirmDeletion()
            onClosed: destroy()
        }
    }
}
