import QtQuick
import QtQuick.Layouts
import Quorval

// One tab of the vault: its documents as cards, in the holder's order, or,
// when it has none (also when the search found none), the open folder, the
// tab's empty text and "Ajouter un document". Pulling the list down
// reloads the vault.
Item {
    id: page
    property CoffreDocumentListModel documents
    property string emptyText
    signal refreshRequested()
    signal addRequested()
    signal openRequested(var document)
    signal editRequested(var document)
    signal downloadRequested(var document)
    signal deleteRequested(var document)

    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: page.documents.count === 0
        iconName: "folder_open"
        title: page.emptyText
        actionText: "Ajouter un document"
        actionIconName: "upload"
        onAction: page.addRequested()
    }

    ListView {
        id: list
        objectName: "docListView"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        visible: page.documents.count > 0
        clip: true
        spacing: 8
        boundsBehavior: Flickable.DragOverBounds
        model: page.documents
        header: Item { height: 8; width: 1 }
        // Room for the floating buttons under the last card.
        footer: Item { height: 152; width: 1 }
        onDragEnded: if (contentY < originY - 72) page.refreshRequested()
        delegate: CoffreDocCard {
            width: ListView.view.width
            onOpenRequested: page.openRequested(document)
            onEditRequested: page.editRequested(document)
            onDownloadRequested: page.downloadRequested(document)
            onDeleteRequested: page.deleteRequested(document)
        }
    }
}
