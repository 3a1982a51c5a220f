import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/coffre": the vault's documents by category ("Tous" and the
// five categories, swiped or chosen by the tabs), with a search over their
// names, notes and tags. Each card opens, changes, downloads or deletes its
// document; "Ajouter" uploads a file under a category; the wand imports a
// PDF with the daemon's analysis (and books it in the ledger); the title
// bar's action runs the accounting export. A failure of the holder shows in
// the banner until "OK". Each opening starts on "Tous" with no search and
// reloads the vault after the first frame.
Rectangle {
    id: screen
    objectName: "coffreScreen"
    color: Theme.surface

    CoffreScreenState {
        id: screenState
        objectName: "screenState"
        onSnackRequested: (text, tone, actionText, durationMs) => {
            if (actionText !== "")
                snack.show(text, actionText, durationMs)
            else
                snack.show(text, "", durationMs)
            snack.tone = tone
        }
        onBusySnackRequested: (text, durationMs) => snack.showBusy(text, durationMs)
        onSnackHidden: snack.close()
        onImportFormChanged: {
            if (importForm)
                importComponent.createObject(screen, { form: importForm }).open()
        }
        onExportSucceeded: exportComponent.createObject(screen, {
            chemin: screenState.exportChemin, stats: screenState.exportStats }).open()
    }

    Component.onCompleted: Qt.callLater(() => screenState.refresh())

    function _askCategorie() {
        categoryComponent.createObject(screen, {}).open()
    }
    function _confirmDelete(document) {
        deleteComponent.createObject(screen, {
            document: document, text: screenState.deleteText(document) }).open()
    }
    function _showEditSheet(document) {
        editComponent.createObject(screen, { document: document }).open()
    }
    function _showTab(index) {
        tabs.currentIndex = index
        pagesView.currentIndex = index
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Coffre"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: [
                IconButton {
                    objectName: "exportButton"
                    iconName: "folder_zip"
                    iconFilled: false
                    toolTip: "Export Comptabilité"
                    onClicked: screenState.exportComptabilite()
                }
            ]
        }

        OutlinedTextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 4
            placeholderText: "Rechercher…"
            leadingIconName: "search"
            onTextChanged: screenState.query = text
            trailingItem: IconButton {
                objectName: "clearSearchButton"
                visible: screenState.query !== ""
                iconName: "close"
                toolTip: "Effacer"
                onClicked: search.text = ""
            }
        }

        // The tabs scroll sideways when the window is too narrow for them.
        Flickable {
            objectName: "tabsScroller"
            Layout.fillWidth: true
            Layout.preferredHeight: tabs.implicitHeight
            contentWidth: Math.max(width, tabs.implicitWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            TabBar {
                id: tabs
                objectName: "coffreTabs"
                width: parent.width
                height: parent.height
                model: screenState.tabLabels
                icons: screenState.tabIcons
                onActivated: index => screen._showTab(index)
            }
        }

        Rectangle {
            objectName: "errorBanner"
            Layout.fillWidth: true
            visible: screenState.error !== ""
            implicitHeight: bannerRow.implicitHeight + 16
            color: Theme.errorContainer
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 12
                Icon { name: "error"; filled: false; size: 20; color: Theme.onErrorContainer }
                Text {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: screenState.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.bodyMedium
                    color: Theme.onErrorContainer
                }
                TextButton {
                    objectName: "errorOkButton"
                    text: "OK"
                    contentColor: Theme.onErrorContainer
                    onClicked: screenState.clearError()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: screenState.isLoading
            }

            ListView {
                id: pagesView
                objectName: "coffrePages"
                anchors.fill: parent
                visible: !screenState.isLoading
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: Motion.scaled(250)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                model: screenState.tabLabels.length
                onCurrentIndexChanged: tabs.currentIndex = currentIndex
                delegate: CoffreDocList {
                    required property int index
                    objectName: "docList" + index
                    width: pagesView.width
                    height: pagesView.height
                    documents: screenState.page(index)
                    emptyText: screenState.emptyText(index)
                    onRefreshRequested: screenState.refresh()
                    onAddRequested: screen._askCategorie()
                    onOpenRequested: document => screenState.openDocument(document)
                    onEditRequested: document => screen._showEditSheet(document)
                    onDownloadRequested: document => screenState.download(document)
                    onDeleteRequested: document => screen._confirmDelete(document)
                }
            }
        }
    }

    ColumnLayout {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        FloatingActionButton {
            objectName: "importPdfButton"
            Layout.alignment: Qt.AlignRight
            small: true
            iconName: "auto_fix_high"
            toolTip: "Importer PDF (analyse IA)"
            onClicked: screenState.importPdf()
        }
        FloatingActionButton {
            objectName: "addButton"
            Layout.alignment: Qt.AlignRight
            iconName: "upload"
            text: "Ajouter"
            onClicked: screen._askCategorie()
        }
    }

    SnackBar {
        id: snack
        objectName: "snackBar"
        onAction: screenState.snackActionUsed()
    }

    Component {
        id: categoryComponent
        CoffreCategoryDialog {
            ids: screenState.categorieIds
            labels: screenState.categorieLabels
            icons: screenState.categorieIcons
            onChosen: categorie => screenState.upload(categorie)
            onClosed: destroy()
        }
    }
    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            property var document
            objectName: "confirmDeleteDocument"
            title: "Supprimer le document ?"
            onAccepted: screenState.deleteDocument(document)
            onClosed: destroy()
        }
    }
    Component {
        id: editComponent
        CoffreEditSheet {
            onClosed: destroy()
        }
    }
    Component {
        id: importComponent
        PdfImportDialog {
            onClosed: destroy()
        }
    }
    Component {
        id: exportComponent
        CoffreExportDialog {
            onEmailRequested: emailComponent.createObject(screen, { screenState: screenState }).open()
            onOpenFolderRequested: screenState.openExportFolder()
            onClosed: destroy()
        }
    }
    Component {
        id: emailComponent
        CoffreEmailDialog {
            onAddressChosen: address => screenState.emailComptable(address)
            onClosed: destroy()
        }
    }
}
