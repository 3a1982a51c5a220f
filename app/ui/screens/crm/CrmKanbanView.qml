import QtQuick
import QtQuick.Layouts
import Quorval

// The CRM screen's pipeline board: the four status columns side by side in
// a row that scrolls sideways, from all of CrmProvider's contacts with the
// screen's search (CrmBoardState). A card is dragged from anywhere on it:
// it stays in its column, faded, while a copy follows the pointer; dropped
// on a column, the contact takes that status once the daemon took it. A
// tap opens the contact's page. While the holder loads, a progress
// indicator stands in the board's place, unless a card is being dragged:
// the drag goes on over the columns, which update in place.
Item {
    id: boardRoot
    objectName: "crmBoard"
    property string searchQuery: ""
    // The contact being dragged, or "".
    property string draggedId: ""

    CrmBoardState {
        id: kanbanState
        searchQuery: boardRoot.searchQuery
    }

    function startDrag(item, card, tint, grabPoint) {
        ghost.card = card
        ghost.columnColor = tint
        ghost.contactId = card.id
        ghost.grabPoint = grabPoint
        moveDrag(item, grabPoint)
        draggedId = card.id
        ghost.visible = true
        ghost.Drag.active = true
    }
    function moveDrag(item, point) {
        const p = item.mapToItem(boardRoot, point.x, point.y)
        ghost.x = p.x - ghost.grabPoint.x
        ghost.y = p.y - ghost.grabPoint.y
    }
    // `drop`: released over the board (else the drag was taken away, or the
    // card left its column).
    function endDrag(drop) {
        if (drop && ghost.Drag.active)
            ghost.Drag.drop()
        ghost.Drag.active = false
        ghost.visible = false
        draggedId = ""
    }

    CircularProgress {
        objectName: "boardLoading"
        anchors.centerIn: parent
        visible: kanbanState.loading && boardRoot.draggedId === ""
    }

    Flickable {
        id: flick
        objectName: "boardFlick"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        visible: !kanbanState.loading || boardRoot.draggedId !== ""
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: boardRoot.draggedId === ""
        clip: true

        Row {
            id: row
            height: flick.height
            spacing: 12
            // The four columns, made once: their models follow the holder.
            Repeater {
                model: kanbanState.columns
                CrmBoardColumn {
                    board: boardRoot
                    boardState: kanbanState
                    width: 248
                    height: row.height
                    onDropped: contactId => kanbanState.moveContact(contactId, modelData.status)
                    onOpened: contactId => Router.push("/crm/" + encodeURIComponent(contactId))
                }
            }
        }
    }

    // The copy of the dragged card under the pointer.
    CrmBoardCard {
        id: ghost
        objectName: "dragGhost"
        property string contactId: ""
        property point grabPoint: Qt.point(0, 0)
        visible: false
        width: 224
        z: 10
        Drag.keys: ["crm-contact"]
        Drag.source: ghost
        Drag.hotSpot.x: grabPoint.x
        Drag.hotSpot.y: grabPoint.y
        Shadow { anchors.fill: parent; radius: 10; level: 4; z: -1 }
    }
}
