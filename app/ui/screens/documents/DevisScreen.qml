import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/devis": the quotes, invoices and credit notes of
// DevisProvider in three tabs with their counts, the band of amounts, the
// search, one card per document with its actions, the new-document button,
// the reminder drafts of overdue invoices and the entry to the quote from a
// photograph. Each opening reloads the documents.
Rectangle {
    id: screen
    objectName: "devisScreen"
    color: Theme.surface

    readonly property var types: ["devis", "facture", "avoir"]
    readonly property string currentType: types[tabs.currentIndex]

    DevisScreenState {
        id: screenState
        onMessage: (text, tone) => snack.showTone(text, tone, 4000)
        onRemindersDone: result => resultComponent.createObject(screen, { outcome: result }).open()
    }

    // After the first frame: every opening reloads the list.
    Component.onCompleted: Qt.callLater(() => DevisProvider.refreshAsync())

    function _open(id) { Router.push("/devis/" + encodeURIComponent(id)) }
    function _newDocument() { Router.push("/devis/new", { type_doc: screen.currentType }) }
    function _askConvert(id) { convertComponent.createObject(screen, { documentId: id }).open() }
    function _askCancel(doc) {
        cancelComponent.createObject(screen, {
            documentId: doc.id,
            title: "Annuler " + doc.typeLabel.toLowerCase() + " " + doc.numero + " ?"
        }).open()
    }
    function _askDelete(doc) {
        deleteComponent.createObject(screen, {
            documentId: doc.id,
            title: "Supprimer " + doc.typeLabel.toLowerCase() + " " + doc.numero + " ?",
            text: "Cette action est irréversible."
        }).open()
    }
    function _askReminders() {
        const rows = screenState.reminderRows()
        if (rows.length > 0)
            remindersComponent.createObject(screen, { rows: rows }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Devis & Factures"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: [
                Item {
                    objectName: "remindersAction"
                    readonly property int late: DevisProvider.facturesEnRetardAvecEmail.length
                    visible: tabs.currentIndex === 1 && late > 0
                    implicitWidth: 40
                    implicitHeight: 40
                    IconButton {
                        objectName: "remindersButton"
                        anchors.fill: parent
                        visible: !screenState.busy
                        iconName: "forward_to_inbox"
                        toolTip: "Créer brouillons de relance (" + parent.late + " en retard)"
                        onClicked: screen._askReminders()
                        Badge {
                            objectName: "remindersBadge"
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 2
                            text: String(parent.parent.late)
                        }
                    }
                    CircularProgress {
                        objectName: "remindersBusy"
                        anchors.centerIn: parent
                        visible: screenState.busy
                        width: 20
                        height: 20
                        strokeWidth: 2
                    }
                },
                IconButton {
                    objectName: "fromImageButton"
                    iconName: "auto_awesome"
                    toolTip: "Générer depuis une photo"
                    onClicked: Router.push("/devis/from_image")
                },
                IconButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    toolTip: "Actualiser"
                    enabled: !DevisProvider.isLoading
                    onClicked: DevisProvider.refreshAsync()
                }
            ]
        }

        TabBar {
            id: tabs
            objectName: "devisTabs"
            Layout.fillWidth: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            model: ["Devis (" + devisModel.totalCount + ")", "Factures (" + facturesModel.totalCount + ")",
                    "Avoirs (" + avoirsModel.totalCount + ")"]
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            spacing: 12

            DevisStatsBar { Layout.fillWidth: true }

            OutlinedTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                leadingIconName: "search"
                placeholderText: "Rechercher client, numéro, objet…"
                trailingItem: IconButton {
                    objectName: "clearSearchButton"
                    visible: search.text !== ""
                    iconName: "close"
                    text: "Effacer la recherche"
                    focusPolicy: Qt.NoFocus
                    onClicked: search.text = ""
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                CircularProgress {
                    objectName: "loadingIndicator"
                    anchors.centerIn: parent
                    visible: DevisProvider.isLoading
                }

                Repeater {
                    model: [
                        { model: devisModel, empty: "Aucun devis" },
                        { model: facturesModel, empty: "Aucune facture" },
                        { model: avoirsModel, empty: "Aucun avoir" }
                    ]
                    Item {
                        id: page
                        required property int index
                        required property var modelData
                        objectName: "devisPage" + index
                        anchors.fill: parent
                        visible: !DevisProvider.isLoading && tabs.currentIndex === index

                        EmptyState {
                            objectName: "emptyState"
                            anchors.centerIn: parent
                            visible: page.modelData.model.count === 0
                            iconName: "description"
                            title: page.modelData.empty
                        }

                        ListView {
                            objectName: "documentList"
                            anchors.fill: parent
                            visible: page.modelData.model.count > 0
                            clip: true
                            spacing: 8
                            boundsBehavior: Flickable.StopAtBounds
                            model: page.modelData.model
                            // No cards made ahead in the background: the
                            // visible ones suffice, and none is left half
                            // made when the application ends.
                            cacheBuffer: 0
                            // Room for the floating button under the last card.
                            footer: Item { height: 88; width: 1 }
                            delegate: DevisCard {
                                width: ListView.view.width
                                onOpened: screen._open(documentId)
                                onDuplicateRequested: screenState.duplicate(documentId)
                                onConvertRequested: screen._askConvert(documentId)
                                onCancelRequested: screen._askCancel(document)
                                onDeleteRequested: screen._askDelete(document)
                            }
                        }
                    }
                }
            }
        }
    }

    DevisListModel { id: devisModel; typeDoc: "devis"; query: search.text }
    DevisListModel { id: facturesModel; typeDoc: "facture"; query: search.text }
    DevisListModel { id: avoirsModel; typeDoc: "avoir"; query: search.text }

    FloatingActionButton {
        objectName: "newDocumentButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: ["Nouveau devis", "Nouvelle facture", "Nouvel avoir"][tabs.currentIndex]
        onClicked: screen._newDocument()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: convertComponent
        DevisConvertDialog {
            property string documentId
            objectName: "convertDialog"
            onChosen: days => screenState.convert(documentId, days)
            onClosed: destroy()
        }
    }
    Component {
        id: cancelComponent
        Dialog {
            id: cancelDialog
            property string documentId
            objectName: "cancelDialog"
            Label {
                objectName: "cancelText"
                Layout.fillWidth: true
                text: "Une facture émise ne peut pas être supprimée (numérotation légale continue). "
                      + "Elle sera marquée « annulée » et conservée dans la séquence. Pour rembourser "
                      + "un montant déjà facturé, créez plutôt un avoir."
                color: Theme.onSurfaceVariant
            }
            buttons: [
                TextButton {
                    objectName: "cancelBack"
                    text: "Retour"
                    onClicked: cancelDialog.reject()
                },
                FilledButton {
                    objectName: "cancelConfirm"
                    text: "Marquer annulée"
                    containerColor: Theme.error
                    contentColor: Theme.onError
                    onClicked: { screenState.cancel(cancelDialog.documentId); cancelDialog.accept() }
                }
            ]
            onClosed: destroy()
        }
    }
    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            property string documentId
            objectName: "deleteDialog"
            onAccepted: screenState.remove(documentId)
            onClosed: destroy()
        }
    }
    Component {
        id: remindersComponent
        DevisRemindersDialog {
            objectName: "remindersDialog"
            onConfirmed: screenState.sendReminders()
            onClosed: destroy()
        }
    }
    Component {
        id: resultComponent
        DevisRemindersResultDialog {
            objectName: "remindersResultDialog"
            onOpenLink: url => screenState.openLink(url)
            onOpenGmail: screenState.openGmail()
            onClosed: { screenState.finishReminders(); destroy() }
        }
    }
}
