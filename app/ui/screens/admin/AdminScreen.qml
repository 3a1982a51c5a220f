import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/admin": the user accounts of the document database, newest
// first, for an administrator, and the marking of an account as deleted.
// Deleted accounts are hidden unless the eye in the title bar shows them.
Rectangle {
    id: screen
    objectName: "adminScreen"
    color: Theme.surface

    AdminScreenState {
        id: admin
        onSnackRequested: (text, tone) => snack.showTone(text, tone, 4000)
    }
    Component.onCompleted: admin.load()

    function _confirmDelete(uid, label) {
        confirmComponent.createObject(screen, { uid: uid, label: label }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Administration"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: [
                IconButton {
                    objectName: "showDeletedButton"
                    iconName: admin.showDeleted ? "visibility_off" : "visibility"
                    toolTip: admin.showDeleted ? "Masquer les comptes supprimés" : "Afficher les comptes supprimés"
                    onClicked: admin.showDeleted = !admin.showDeleted
                },
                IconButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    toolTip: "Actualiser"
                    onClicked: admin.load()
                }
            ]
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "adminLoading"
                anchors.centerIn: parent
                visible: admin.loading
            }
            Text {
                objectName: "noUsers"
                anchors.centerIn: parent
                visible: !admin.loading && admin.visibleUsers.length === 0
                text: "Aucun utilisateur"
                font: Typography.bodyLarge
                color: Theme.onSurfaceVariant
            }
            ListView {
                id: list
                objectName: "userList"
                anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; topMargin: 16; bottomMargin: 16 }
                width: Math.min(840, parent.width - 32)
                visible: !admin.loading && admin.visibleUsers.length > 0
                clip: true
                spacing: 8
                model: admin.visibleUsers
                // Pulled down past its top, the list loads again.
                onDragEnded: if (contentY < -72) admin.load()
                delegate: AdminUserCard {
                    width: ListView.view.width
                    onDeleteRequested: (uid, label) => screen._confirmDelete(uid, label)
                }
            }
        }
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: confirmComponent
        ConfirmDeleteDialog {
            property string uid
            property string label
            objectName: "adminDeleteDialog"
            title: "Supprimer ce compte ?"
            text: "Le compte « " + label + " » sera désactivé.\nL'utilisateur sera déconnecté à sa prochaine tentative de connexion."
            confirmColor: "#E53935"
            confirmContentColor: "white"
            onAccepted: admin.deleteUser(uid, label)
            onClosed: destroy()
        }
    }
}
