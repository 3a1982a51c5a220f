import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/scheduler" ("Automatisations"): the scheduled tasks of
// SchedulerProvider as cards, switched on and off, edited and deleted from
// there, and created with the floating button. The screen never loads the
// list itself: the holder does when the link comes up; the refresh button
// reloads it.
Rectangle {
    id: screen
    objectName: "schedulerScreen"
    color: Theme.surface

    function _showCreateDialog() {
        dialogComponent.createObject(screen, {}).open()
    }
    function _showEditDialog(card) {
        dialogComponent.createObject(screen, {
            taskId: card.taskId, initialName: card.name, initialPrompt: card.prompt,
            initialSchedule: card.schedule
        }).open()
    }
    function _confirmDelete(card) {
        deleteComponent.createObject(screen, {
            taskId: card.taskId, text: "« " + card.name + " » sera définitivement supprimée."
        }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Automatisations"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTip: "Actualiser"
                enabled: !SchedulerProvider.isLoading
                onClicked: SchedulerProvider.refreshInBackground()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 840
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16

            CircularProgress {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: SchedulerProvider.isLoading
            }

            EmptyState {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width, 440)
                visible: !SchedulerProvider.isLoading && tasks.count === 0
                iconName: "schedule"
                title: "Aucune automatisation"
                text: "Appuyez sur + pour créer une tâche planifiée.\nL'agent l'exécutera automatiquement selon le planning."
            }

            ListView {
                objectName: "taskList"
                anchors.fill: parent
                anchors.topMargin: 4
                visible: !SchedulerProvider.isLoading && tasks.count > 0
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: TaskListModel { id: tasks }
                // Room for the floating button under the last card.
                footer: Item { height: 88; width: 1 }
                delegate: TaskCard {
                    id: card
                    width: ListView.view.width
                    onToggleRequested: wanted => SchedulerProvider.toggleTaskInBackground(taskId, wanted)
                    onEditRequested: screen._showEditDialog(card)
                    onDeleteRequested: screen._confirmDelete(card)
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "newTaskButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        toolTip: "Nouvelle automatisation"
        onClicked: screen._showCreateDialog()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: dialogComponent
        TaskDialog {
            onSaved: message => snack.showTone(message, "success", 2000)
            onFailed: message => snack.showTone(message, "", 4000)
            onClosed: destroy()
        }
    }

    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            objectName: "deleteDialog"
            property string taskId
            title: "Supprimer l'automatisation ?"
            onAccepted: SchedulerProvider.deleteTaskInBackground(taskId)
            onClosed: destroy()
        }
    }
}
