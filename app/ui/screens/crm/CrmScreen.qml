import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/crm": the title bar with its views and the search, the daily
// reminder card, and the contacts of CrmProvider as a list (with the
// statistics and the status filters and sorts above it), a board or
// charts. A swipe of a card logs an exchange (rightwards) or deletes the
// contact (leftwards, after a confirmation); a tap opens its page; the
// floating button opens the form of a new contact. The search, filter and
// sort live in the holder and outlive the screen. A swiped card stays out
// while its sheet or dialog is shown and springs back when that closes.
Rectangle {
    id: screen
    objectName: "crmScreen"
    color: Theme.surface

    CrmScreenState {
        id: screenState
        onMessage: (text, tone, durationMs) => snack.showTone(text, tone, durationMs)
    }

    readonly property bool isFiltered: CrmProvider.searchQuery !== "" || !!CrmProvider.filterStatus

    function _showImportExport() {
        const dialog = importExportComponent.createObject(screen, { daemonImport: daemonImport })
        dialog.open()
        return dialog
    }
    function _showAddDialog() {
        formComponent.createObject(screen, {}).open()
    }
    function _showEditDialog(contact) {
        formComponent.createObject(screen, { contact: contact }).open()
    }
    function _openDetail(contactId) {
        Router.push("/crm/" + encodeURIComponent(contactId))
    }
    function _showQuickLog(card) {
        quickLogComponent.createObject(screen, { contact: card.contact, sourceCard: card }).open()
    }
    function _confirmDelete(card) {
        deleteComponent.createObject(screen, {
            sourceCard: card,
            contactId: card.contactId,
            text: "« " + card.displayName + " » sera définitivement supprimé."
        }).open()
    }
    // The time picker for the reminder, opened at `time`; `then` gets the
    // picked "HH:MM".
    function _pickTime(time, then) {
        const parts = screenState.timeParts(time)
        timePicker.apply = then
        timePicker.openAt(parts.hour, parts.minute)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "CRM"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: [
                IconButton {
                    objectName: "chartsButton"
                    iconName: "bar_chart"
                    toolTip: "Statistiques"
                    onClicked: screenState.toggleCharts()
                },
                IconButton {
                    objectName: "boardButton"
                    visible: screenState.viewMode !== "charts"
                    iconName: screenState.viewMode === "kanban" ? "view_list" : "view_kanban"
                    toolTip: screenState.viewMode === "kanban" ? "Vue liste" : "Vue Kanban"
                    onClicked: screenState.toggleBoard()
                },
                IconButton {
                    objectName: "importExportButton"
                    iconName: "import_export"
                    toolTip: "Import / Export"
                    enabled: !CrmProvider.isLoading
                    onClicked: screen._showImportExport()
                },
                IconButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    toolTip: "Actualiser"
                    enabled: !CrmProvider.isLoading
                    onClicked: CrmProvider.refreshAsync()
                }
            ]
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 10

            OutlinedTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                leadingIconName: "search"
                placeholderText: "Rechercher un contact…"
                // The holder's search outlives the screen: the field shows it.
                Component.onCompleted: text = CrmProvider.searchQuery
                onTextChanged: CrmProvider.setSearch(text)
                trailingItem: IconButton {
                    objectName: "clearSearchButton"
                    visible: CrmProvider.searchQuery !== ""
                    iconName: "close"
                    text: "Effacer la recherche"
                    focusPolicy: Qt.NoFocus
                    onClicked: { search.text = ""; CrmProvider.setSearch("") }
                }
            }

            CrmReminderCard {
                Layout.fillWidth: true
                busy: screenState.reminderBusy
                onEnableRequested: screen._pickTime(CrmProvider.reminderTime, t => screenState.enableReminder(t))
                onDisableRequested: screenState.disableReminder()
                onChangeTimeRequested: screen._pickTime(CrmProvider.reminderTime, t => screenState.changeReminderTime(t))
            }

            CrmStatsBar {
                Layout.fillWidth: true
                visible: screenState.viewMode === "list" && screenState.hasContacts
                chips: screenState.statChips
            }

            CrmFilterBar {
                Layout.fillWidth: true
                visible: screenState.viewMode === "list"
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The list view.
                Item {
                    anchors.fill: parent
                    visible: screenState.viewMode === "list"

                    CircularProgress {
                        objectName: "loadingIndicator"
                        anchors.centerIn: parent
                        visible: CrmProvider.isLoading
                    }

                    EmptyState {
                        objectName: "emptyState"
                        anchors.centerIn: parent
                        width: Math.min(parent.width, 420)
                        visible: !CrmProvider.isLoading && contactList.count === 0
                        iconName: "contacts"
                        title: screen.isFiltered ? "Aucun résultat" : "Aucun contact"
                        text: screen.isFiltered ? "Essayez un autre terme de recherche."
                              : "Appuyez sur + pour ajouter votre premier contact.\nL'agent peut aussi créer des fiches automatiquement."
                    }

                    ListView {
                        id: contactList
                        objectName: "contactList"
                        anchors.fill: parent
                        visible: !CrmProvider.isLoading && count > 0
                        clip: true
                        spacing: 8
                        boundsBehavior: Flickable.StopAtBounds
                        model: CrmProvider.filteredModel
                        cacheBuffer: 0
                        // Room for the floating button under the last card.
                        footer: Item { height: 88; width: 1 }
                        delegate: CrmContactCard {
                            id: row
                            width: ListView.view.width
                            deleting: screenState.deletingIds.indexOf(contactId) >= 0
                            swipeable: !contactList.moving
                            onOpened: screen._openDetail(contactId)
                            onLogRequested: screen._showQuickLog(row)
                            onDeleteRequested: screen._confirmDelete(row)
                        }
                    }
                }

                // The board and the charts: their views of the contacts, made
                // only while shown (each reads every contact at each change).
                Loader {
                    objectName: "kanbanView"
                    anchors.fill: parent
                    active: screenState.viewMode === "kanban"
                    visible: active
                    sourceComponent: CrmKanbanView { searchQuery: CrmProvider.searchQuery }
                }
                Loader {
                    objectName: "chartsView"
                    anchors.fill: parent
                    active: screenState.viewMode === "charts"
                    visible: active
                    sourceComponent: CrmChartsView {}
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "newContactButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        toolTip: "Nouveau contact"
        onClicked: screen._showAddDialog()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    TimePickerDialog {
        id: timePicker
        objectName: "timePicker"
        property var apply: null
        onPicked: (hour, minute) => { if (apply) apply(screenState.timeText(hour, minute)) }
    }

    // Import and export: the dialog, and the daemon's import that outlives it.
    CrmDaemonImport {
        id: daemonImport
        onMessage: (text, tone, durationMs) => snack.showTone(text, tone, durationMs)
        onFinished: result => importResultComponent.createObject(screen, { counts: result }).open()
    }
    CrmImportProgressDialog { visible: daemonImport.running }
    Component {
        id: importExportComponent
        CrmImportExportModal {
            onSnackRequested: (text, tone, action, durationMs) => {
                snack.show(text, action, durationMs)
                snack.tone = tone
            }
            onClosed: destroy()
        }
    }
    Component {
        id: importResultComponent
        CrmImportResultDialog { onClosed: destroy() }
    }
    Component {
        id: formComponent
        CrmContactFormDialog {
            onSaved: message => snack.showTone(message, "success", 2000)
            onFailed: message => snack.showTone(message, "", 4000)
            onClosed: destroy()
        }
    }
    Component {
        id: quickLogComponent
        CrmQuickLogSheet {
            // The swiped card (null once its row is gone).
            property Item sourceCard: null
            onClosed: {
                if (sourceCard)
                    sourceCard.settle()
                destroy()
            }
        }
    }
    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            property string contactId
            property Item sourceCard: null
            objectName: "deleteDialog"
            title: "Supprimer le contact ?"
            // The card stays, marked, until the daemon deleted the contact.
            onAccepted: screenState.deleteContact(contactId)
            onClosed: {
                if (sourceCard)
                    sourceCard.settle()
                destroy()
            }
        }
    }
}
