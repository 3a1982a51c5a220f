import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/procedures" ("Mémoire métier"): the business procedures of
// ProceduresProvider as a searchable list of cards, each with a detail
// sheet, and their creation, edit and deletion. The screen never loads on
// opening: it shows what the holder holds; the refresh button reloads.
Rectangle {
    id: screen
    objectName: "proceduresScreen"
    color: Theme.surface

    ProceduresScreenState {
        id: state
        onEditReady: fields => screen._openDialog(fields, true)
        onMessage: (text, tone) => snack.showTone(text, tone, 4000)
    }

    // Each opening lists every procedure again.
    Component.onCompleted: ProceduresProvider.setSearch("")

    function _showCreateDialog() { _openDialog(state.emptyFields(), false) }
    function _showEditDialog(id) { state.edit(id) }
    function _openDialog(fields, editing) {
        dialogComponent.createObject(screen, { fields: fields, editing: editing }).open()
    }
    function _confirmDelete(id, name) {
        deleteComponent.createObject(screen, {
            procedureId: id,
            text: "« " + name + " » sera supprimée définitivement de la mémoire métier."
        }).open()
    }
    function _showDetailSheet(card) {
        sheetComponent.createObject(screen, {
            procedureId: card.procedureId, name: card.name, category: card.category,
            tags: card.tags, preview: card.preview
        }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Mémoire métier"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTip: "Actualiser"
                enabled: !ProceduresProvider.isLoading
                onClicked: ProceduresProvider.refreshInBackground()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 840
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            OutlinedTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.topMargin: 4
                leadingIconName: "search"
                placeholderText: "Rechercher une procédure…"
                onTextChanged: ProceduresProvider.setSearch(text)
                trailingItem: IconButton {
                    objectName: "clearSearchButton"
                    visible: search.text !== ""
                    iconName: "close"
                    text: "Effacer la recherche"
                    focusPolicy: Qt.NoFocus
                    onClicked: search.text = ""
                }
            }

            Text {
                objectName: "countLine"
                Layout.leftMargin: 4
                text: state.countLine(procedures.count, ProceduresProvider.totalCount)
                textFormat: Text.PlainText
                font: Typography.labelLarge
                color: Theme.onSurfaceVariant
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                CircularProgress {
                    objectName: "loadingIndicator"
                    anchors.centerIn: parent
                    visible: ProceduresProvider.isLoading
                }

                EmptyState {
                    objectName: "emptyState"
                    readonly property bool searching: search.text !== ""
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 440)
                    visible: !ProceduresProvider.isLoading && procedures.count === 0
                    iconName: searching ? "search_off" : "psychology"
                    title: searching ? "Aucune procédure trouvée" : "Aucune procédure mémorisée"
                    text: searching ? "Essayez un autre mot-clé."
                                    : "Documentez vos processus internes pour qu'QUORVAL les utilise automatiquement."
                    actionText: searching ? "" : "Créer la première procédure"
                    actionIconName: "add"
                    onAction: screen._showCreateDialog()
                }

                ListView {
                    id: list
                    objectName: "procedureList"
                    anchors.fill: parent
                    visible: !ProceduresProvider.isLoading && procedures.count > 0
                    clip: true
                    spacing: 8
                    boundsBehavior: Flickable.StopAtBounds
                    model: ProcedureListModel { id: procedures }
                    // Room for the floating button under the last card.
                    footer: Item { height: 88; width: 1 }
                    delegate: ProcedureCard {
                        id: cardItem
                        width: ListView.view.width
                        onOpened: screen._showDetailSheet(cardItem)
                        onEditRequested: screen._showEditDialog(procedureId)
                        onDeleteRequested: screen._confirmDelete(procedureId, name)
                    }
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "newProcedureButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Nouvelle procédure"
        onClicked: screen._showCreateDialog()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: dialogComponent
        ProcedureDialog {
            onConfirmed: values => state.save(values)
            onClosed: destroy()
        }
    }

    Component {
        id: sheetComponent
        ProcedureDetailSheet {
            onEditRequested: screen._showEditDialog(procedureId)
            onDeleteRequested: screen._confirmDelete(procedureId, name)
            onCopyRequested: text => state.copyText(text)
            onClosed: destroy()
        }
    }

    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            objectName: "deleteDialog"
            property string procedureId
            title: "Supprimer la procédure ?"
            onAccepted: state.remove(procedureId)
            onClosed: destroy()
        }
    }
}
