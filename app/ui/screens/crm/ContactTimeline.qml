import QtQuick
import QtQuick.Layouts
import Quorval

// The exchanges logged with the contact, in the order received: per
// exchange its kind's icon in a small circle on a thread, its kind, when
// and what. "Ajouter" (and, without any, "Enregistrer le premier échange")
// logs one.
ColumnLayout {
    id: timeline
    required property var pageState
    readonly property var items: pageState.timeline
    signal addRequested()

    function tint(color, role) { return role !== "" ? Theme[role] : color }

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon { name: "timeline"; size: 20; color: Theme.primary }
        Text {
            textFormat: Text.PlainText
            objectName: "timelineTitle"
            Layout.fillWidth: true
            text: "Historique (" + timeline.items.length + ")"
            font.family: Typography.titleSmall.family
            font.pixelSize: Typography.titleSmall.pixelSize
            font.bold: true
            color: Theme.primary
        }
        TextButton {
            objectName: "addInteractionButton"
            text: "Ajouter"
            iconName: "add"
            onClicked: timeline.addRequested()
        }
    }

    Card {
        objectName: "noInteractions"
        Layout.fillWidth: true
        visible: timeline.items.length === 0
        kind: "outlined"
        ColumnLayout {
            width: parent.width
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "chat_bubble_outline"
                size: 32
                color: Theme.outline
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Aucun échange enregistré."
                font: Typography.bodyMedium
                color: Theme.outline
            }
            TextButton {
                objectName: "firstInteractionButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Enregistrer le premier échange"
                onClicked: timeline.addRequested()
            }
        }
    }

    Card {
        Layout.fillWidth: true
        visible: timeline.items.length > 0
        kind: "outlined"
        padding: 12
        ColumnLayout {
            width: parent.width
            spacing: 0
            Repeater {
                model: timeline.items
                Item {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property color kindColor: timeline.tint(modelData.color, modelData.role)
                    objectName: "timelineTile" + index
                    Layout.fillWidth: true
                    implicitHeight: Math.max(44, body.implicitHeight + (modelData.last ? 12 : 18))

                    // The thread above the circle and below it down to the next
                    // tile; the last tile has neither.
                    Rectangle {
                        x: 15
                        width: 2
                        y: 0
                        height: 6
                        color: tile.modelData.last ? "transparent" : Theme.alpha(Theme.outline, 0.2)
                    }
                    Rectangle {
                        x: 15
                        width: 2
                        y: 38
                        height: tile.height - 38
                        visible: !tile.modelData.last
                        color: Theme.alpha(Theme.outline, 0.2)
                    }
                    Rectangle {
                        x: 0
                        y: 6
                        width: 32
                        height: 32
                        radius: 16
                        color: Theme.alpha(tile.kindColor, 0.12)
                        border.width: 1
                        border.color: Theme.alpha(tile.kindColor, 0.4)
                        Icon {
                            anchors.centerIn: parent
                            name: tile.modelData.icon
                            filled: false
                            size: 16
                            color: tile.kindColor
                        }
                    }
                    ColumnLayout {
                        id: body
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.leftMargin: 44
                        anchors.topMargin: 8
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            Rectangle {
                                implicitWidth: kindText.implicitWidth + 12
                                implicitHeight: 22
                                radius: 11
                                color: Theme.alpha(tile.kindColor, 0.1)
                                Text {
                                    id: kindText
                                    textFormat: Text.PlainText
                                    objectName: "tileKind"
                                    anchors.centerIn: parent
                                    text: tile.modelData.kindLabel
                                    font: Typography.labelMedium
                                    color: tile.kindColor
                                }
                            }
                            Item { Layout.fillWidth: true }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "tileDate"
                                text: tile.modelData.dateLabel
                                font: Typography.bodySmall
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "tileContent"
                            Layout.fillWidth: true
                            visible: tile.modelData.content !== ""
                            text: tile.modelData.content
                            wrapMode: Text.Wrap
                            font: Typography.bodyMedium
                            color: Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
