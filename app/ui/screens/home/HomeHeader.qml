import QtQuick
import QtQuick.Layouts
import Quorval

// The title, the greeting, the settings button and the account avatar with
// its menu (who is signed in, and "Changer de compte").
RowLayout {
    id: header
    property HomeScreenState homeState
    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            text: "QUORVAL"
            font.family: Typography.titleLarge.family
            font.pixelSize: Typography.titleLarge.pixelSize
            font.bold: true
            font.letterSpacing: 3
            color: Theme.primary
        }
        Row {
            objectName: "greeting"
            Layout.fillWidth: true
            Text { text: "Bonjour "; font: Typography.bodyLarge; color: Theme.onSurface }
            Text {
                objectName: "firstName"
                text: header.homeState.firstName
                textFormat: Text.PlainText
                font.family: Typography.bodyLarge.family
                font.pixelSize: Typography.bodyLarge.pixelSize
                font.bold: true
                color: Theme.onSurface
            }
            Text { text: " 👋"; font: Typography.bodyLarge; color: Theme.onSurface }
        }
    }

    IconButton {
        objectName: "settingsButton"
        iconName: "settings"
        toolTip: "Paramètres"
        onClicked: Router.go("/settings")
    }

    Rectangle {
        id: avatar
        objectName: "accountAvatar"
        width: 40
        height: 40
        radius: 20
        color: Theme.alpha(Theme.primary, 0.22)
        Text {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            text: header.homeState.initials
            font: Typography.titleSmall
            color: Theme.primary
        }
        HoverToolTip {
            shown: avatarArea.containsMouse
            text: "Mon compte"
        }
        MouseArea {
            id: avatarArea
            objectName: "avatarButton"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: accountMenu.popup(avatar, avatar.width - accountMenu.width, avatar.height)
        }

        Menu {
            id: accountMenu
            objectName: "accountMenu"
            MenuItem {
                objectName: "signedInItem"
                enabled: false
                text: "Connecté en tant que"
                subtitle: header.homeState.email
            }
            Divider { width: parent ? parent.width : 100 }
            MenuItem {
                objectName: "signOutItem"
                text: "Changer de compte"
                iconName: "swap_horiz"
                onTriggered: header.homeState.signOut()
            }
        }
    }
}
