import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/catalogue" ("Mon Catalogue"): the priced items of
// CatalogueProvider as a list of cards, and their creation,
// change and deletion. Each opening reloads the list; a failed load leaves
// what was shown.
Rectangle {
    id: screen
    objectName: "catalogueScreen"
    // A dark look of its own, whatever the application's theme; every kit
    // piece here, and every dialog it opens, is given it.
    readonly property ColorRoles scheme: Theme.catalogueScheme
    color: screen.scheme.surface

    readonly property bool _hasItems: CatalogueProvider.count > 0

    Component.onCompleted: CatalogueProvider.loadItemsInBackground()

    function _showItemDialog(itemId) {
        dialogComponent.createObject(screen, { itemId: itemId || "" }).open()
    }
    function _confirmDelete(itemId, nom) {
        deleteComponent.createObject(screen, {
            itemId: itemId,
            text: "Voulez-vous vraiment supprimer \"" + nom + "\" de votre catalogue ?"
        }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            scheme: screen.scheme
            Layout.fillWidth: true
            title: "Mon Catalogue"
            color: "transparent"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: IconButton {
                objectName: "refreshButton"
                scheme: screen.scheme
                iconName: "refresh"
                toolTip: "Rafraîchir"
                onClicked: CatalogueProvider.loadItemsInBackground()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 840
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                CircularProgress {
                    objectName: "loadingIndicator"
                    scheme: screen.scheme
                    anchors.centerIn: parent
                    visible: CatalogueProvider.isLoading && !screen._hasItems
                }

                EmptyState {
                    objectName: "emptyState"
                    scheme: screen.scheme
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 440)
                    visible: !CatalogueProvider.isLoading && !screen._hasItems
                    iconName: "inventory"
                    title: "Votre catalogue est vide."
                    actionText: "Ajouter une prestation"
                    actionIconName: "add"
                    onAction: screen._showItemDialog()
                }

                ListView {
                    id: list
                    objectName: "catalogueList"
                    anchors.fill: parent
                    visible: screen._hasItems
                    clip: true
                    spacing: 8
                    boundsBehavior: Flickable.StopAtBounds
                    model: CatalogueListModel {}
                    // Room for the floating button under the last card.
                    footer: Item { height: 88; width: 1 }
                    delegate: CatalogueItemCard {
                        scheme: screen.scheme
                        width: ListView.view.width
                        onEditRequested: screen._showItemDialog(itemId)
                        onDeleteRequested: screen._confirmDelete(itemId, nom)
                    }
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "addButton"
        scheme: screen.scheme
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: screen._hasItems
        iconName: "add"
        text: "Ajouter"
        onClicked: screen._showItemDialog()
    }

    SnackBar { id: snack; objectName: "snackBar"; scheme: screen.scheme }

    Component {
        id: dialogComponent
        CatalogueItemDialog {
            scheme: screen.scheme
            onFailed: message => snack.showTone(message, "error", 4000)
            onClosed: destroy()
        }
    }

    Component {
        id: deleteComponent
        ConfirmDeleteDialog {
            property string itemId
            objectName: "deleteDialog"
            scheme: screen.scheme
            title: "Supprimer"
            onAccepted: CatalogueProvider.deleteItemInBackground(itemId)
            onClosed: destroy()
        }
    }
}
