import QtQuick
import QtQuick.Layouts
import Quorval

// One column of the pipeline board: a header tinted with the column's
// colour (a dot, the label, the count of cards), then a body that takes
// any card dropped on it. While a card is dragged over it the body shows
// the column's colour; an empty column says so. The cards start their drag
// on the board (`board.startDrag`), which owns the copy under the pointer.
// The column lasts as long as the board; its cards follow its model.
ColumnLayout {
    id: column
    required property var modelData
    required property Item board
    required property CrmBoardState boardState
    readonly property color tint: modelData.color
    readonly property int count: modelData.cards.count
    readonly property bool hovering: drop.containsDrag
    signal dropped(string contactId)
    signal opened(string contactId)

    objectName: "boardColumn_" + modelData.status
    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 40
        radius: 10
        color: Theme.alpha(column.tint, 0.12)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Rectangle { implicitWidth: 10; implicitHeight: 10; radius: 5; color: column.tint }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: column.modelData.label
                elide: Text.ElideRight
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.bold: true
                color: column.tint
            }
            Rectangle {
                implicitWidth: Math.max(24, countText.implicitWidth + 12)
                implicitHeight: 22
                radius: 11
                color: Theme.alpha(column.tint, 0.2)
                Text {
                    id: countText
                    textFormat: Text.PlainText
                    objectName: "columnCount"
                    anchors.centerIn: parent
                    text: column.count
                    font: Typography.labelMedium
                    color: column.tint
                }
            }
        }
    }

    Rectangle {
        objectName: "columnBody"
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 12
        color: column.hovering ? Theme.alpha(column.tint, 0.06) : Theme.surfaceContainerLow
        border.width: column.hovering ? 2 : 1
        border.color: Theme.alpha(column.tint, column.hovering ? 0.55 : 0.15)
        Behavior on color { ColorAnimation { duration: Motion.scaled(150) } }
        Behavior on border.color { ColorAnimation { duration: Motion.scaled(150) } }

        DropArea {
            id: drop
            objectName: "dropArea_" + column.modelData.status
            anchors.fill: parent
            keys: ["crm-contact"]
            onDropped: d => column.dropped(d.source ? d.source.contactId : "")
        }

        ColumnLayout {
            objectName: "emptyColumn"
            anchors.centerIn: parent
            visible: column.count === 0
            spacing: 4
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "inbox"
                filled: false
                size: 32
                color: Theme.outline
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Vide"
                font: Typography.labelLarge
                color: Theme.outline
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Glissez une carte ici"
                font: Typography.bodySmall
                color: Theme.outline
            }
        }

        ListView {
            id: list
            anchors.fill: parent
            anchors.margins: 8
            visible: column.count > 0
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: column.modelData.cards
            delegate: CrmBoardCard {
                id: cardFace
                required property var contact
                required property string contactId
                objectName: "boardCard_" + contactId
                width: ListView.view.width
                card: column.boardState.cardOf(contact)
                columnColor: column.tint
                opacity: column.board.draggedId === contactId ? 0.25 : 1

                // Pressed and moved: a drag; pressed and released in place: a tap.
                // The list may not take the press over for its own scrolling.
                MouseArea {
                    objectName: "cardArea"
                    anchors.fill: parent
                    preventStealing: true
                    cursorShape: dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor
                    property point pressPoint: Qt.point(0, 0)
                    property bool dragging: false
                    onPressed: mouse => {
                        pressPoint = Qt.point(mouse.x, mouse.y)
                        dragging = false
                    }
                    onPositionChanged: mouse => {
                        if (!dragging && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) > 8) {
                            dragging = true
                            column.board.startDrag(cardFace, cardFace.card, column.tint, pressPoint)
                        }
                        if (dragging)
                            column.board.moveDrag(cardFace, Qt.point(mouse.x, mouse.y))
                    }
                    onReleased: {
                        if (dragging) {
                            dragging = false
                            column.board.endDrag(true)
                        } else {
                            column.opened(cardFace.contactId)
                        }
                    }
                    onCanceled: {
                        if (dragging) {
                            dragging = false
                            column.board.endDrag(false)
                        }
                    }
                    // The contact left the column (another status, the
                    // search) while it was dragged: the drag ends with it.
                    Component.onDestruction: {
                        if (dragging && column.board)
                            column.board.endDrag(false)
                    }
                }
            }
        }
    }
}
