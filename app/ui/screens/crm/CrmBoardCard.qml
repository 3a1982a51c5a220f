import QtQuick
import QtQuick.Layouts
import Quorval

// The face of a card of the pipeline board: the avatar with the contact's
// initials in the column's colour, the name (bold, one line) and the
// company, a drag handle, the follow-up badge (overdue on the error
// container, else on the tertiary container) and the count of exchanges.
// The board uses the same face for the copy that follows the pointer.
Rectangle {
    id: face
    property var card: ({})
    property color columnColor: Theme.primary

    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: Theme.surface
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Theme.alpha(face.columnColor, 0.15)
                Text {
                    textFormat: Text.PlainText
                    objectName: "cardInitials"
                    anchors.centerIn: parent
                    text: face.card.initials || ""
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.bold: true
                    color: face.columnColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    objectName: "cardName"
                    Layout.fillWidth: true
                    text: face.card.displayName || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Typography.bodyMedium.family
                    font.pixelSize: Typography.bodyMedium.pixelSize
                    font.bold: true
                    color: Theme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: (face.card.company || "") !== ""
                    text: face.card.company || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            Icon {
                name: "drag_indicator"
                size: 18
                color: Theme.outline
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !!face.card.hasFollowup || face.card.interactionCount > 0
            spacing: 8
            Rectangle {
                objectName: "followupBadge"
                visible: !!face.card.hasFollowup
                implicitWidth: badgeRow.implicitWidth + 12
                implicitHeight: 22
                radius: 11
                color: face.card.overdue ? Theme.errorContainer : Theme.tertiaryContainer
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: face.card.overdue ? "warning" : "calendar_today"
                        size: 12
                        color: face.card.overdue ? Theme.onErrorContainer : Theme.onTertiaryContainer
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "followupText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: face.card.followupText || ""
                        font: Typography.labelSmall
                        color: face.card.overdue ? Theme.onErrorContainer : Theme.onTertiaryContainer
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Row {
                visible: face.card.interactionCount > 0
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chat_bubble_outline"
                    size: 14
                    color: Theme.onSurfaceVariant
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "cardInteractions"
                    anchors.verticalCenter: parent.verticalCenter
                    text: face.card.interactionCount || 0
                    font: Typography.labelSmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
