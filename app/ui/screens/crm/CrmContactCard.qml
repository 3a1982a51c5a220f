import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// One contact of the list: the avatar in its status colour, the name with
// its category and status chips, the company, the last contact and the
// follow-up, and up to four tags; an overdue follow-up outlines the card in
// the error colour. A tap opens the contact; a swipe rightwards asks to log
// an exchange (logRequested), leftwards to delete it (deleteRequested), and
// it springs back as the finger lifts. While its
// deletion runs (`deleting`) the card is dimmed and cannot be swiped.
T.SwipeDelegate {
    id: card
    required property var contact
    required property string contactId
    required property string displayName
    required property string company
    required property string status
    required property string categorie
    required property var tags
    required property string followupLabel
    required property bool isFollowupOverdue
    required property string lastContactLabel
    property bool deleting: false
    signal opened()
    signal logRequested()
    signal deleteRequested()

    readonly property color statusColour: CrmLook.statusColor(status, Theme.primary, Theme.outline)
    readonly property real cardRadius: 12

    objectName: "contactCard_" + contactId
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    padding: 12
    hoverEnabled: true
    enabled: !deleting
    opacity: deleting ? 0.5 : 1
    Accessible.name: displayName

    onClicked: if (swipe.position === 0) card.opened()
    // Acted on when the finger lifts past half the width: once a swipe was
    // completed and closed, the template no longer completes the next one.
    // The card springs back at once: the sheet or the dialog stands over it.
    onPressedChanged: {
        if (pressed)
            return
        const position = swipe.position
        if (Math.abs(position) >= 0.5)
            swipe.close()
        if (position >= 0.5)
            card.logRequested()
        else if (position <= -0.5)
            card.deleteRequested()
    }

    swipe.left: Rectangle {
        objectName: "swipeLog"
        width: card.width
        height: card.height
        radius: card.cardRadius
        color: "#00897B"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "add_comment"; size: 20; color: "white" }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Interaction"
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }
    swipe.right: Rectangle {
        objectName: "swipeDelete"
        width: card.width
        height: card.height
        radius: card.cardRadius
        color: Theme.error
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Supprimer"
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "white"
            }
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "delete"; size: 20; color: "white" }
        }
    }

    background: Rectangle {
        radius: card.cardRadius
        color: Theme.surfaceContainerLow
        border.width: card.isFollowupOverdue ? 1.2 : 1
        border.color: card.isFollowupOverdue ? Theme.alpha(Theme.error, 0.55) : Theme.outlineVariant
        StateLayer { control: card }
    }

    contentItem: RowLayout {
        id: content
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 21
            color: Theme.alpha(card.statusColour, 0.15)
            Text {
                objectName: "initials"
                anchors.centerIn: parent
                text: CrmLook.initials(card.contact)
                font.family: Typography.family
                font.pixelSize: 15
                font.weight: Font.Bold
                color: card.statusColour
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "displayName"
                    // Its own width, ellipsised only when the line is too short.
                    Layout.preferredWidth: implicitWidth
                    Layout.maximumWidth: Math.max(80, card.availableWidth - 220)
                    text: card.displayName
                    font.family: Typography.family
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    objectName: "categorieChip"
                    readonly property color tint: CrmLook.categorieColor(card.categorie, Theme.primary)
                    visible: card.categorie !== "autre"
                    Layout.preferredWidth: symbol.implicitWidth + 10
                    Layout.preferredHeight: 20
                    radius: 10
                    color: Theme.alpha(tint, 0.10)
                    border.width: 1
                    border.color: Theme.alpha(tint, 0.25)
                    Text {
                        id: symbol
                        objectName: "categorieSymbol"
                        anchors.centerIn: parent
                        text: CrmLook.categorieSymbol(card.categorie)
                        font.pixelSize: 11
                    }
                }
                Rectangle {
                    objectName: "statusChip"
                    Layout.preferredWidth: statusText.implicitWidth + 14
                    Layout.preferredHeight: 20
                    radius: 10
                    color: Theme.alpha(card.statusColour, 0.12)
                    border.width: 1
                    border.color: Theme.alpha(card.statusColour, 0.30)
                    Text {
                        id: statusText
                        objectName: "statusLabel"
                        anchors.centerIn: parent
                        text: CrmLook.statusLabel(card.status)
                        font.family: Typography.family
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: card.statusColour
                    }
                }
                Item { Layout.fillWidth: true }
                CircularProgress {
                    objectName: "deletingIndicator"
                    visible: card.deleting
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    strokeWidth: 2
                }
            }

            Text {
                objectName: "company"
                Layout.fillWidth: true
                visible: card.company !== ""
                text: card.company
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Icon { name: "schedule"; filled: false; size: 14; color: Theme.outline }
                Text {
                    objectName: "lastContact"
                    text: card.lastContactLabel
                    font: Typography.bodySmall
                    color: Theme.outline
                }
                Text {
                    objectName: "followup"
                    Layout.leftMargin: 8
                    Layout.fillWidth: true
                    visible: card.followupLabel !== ""
                    text: card.followupLabel
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: card.isFollowupOverdue ? Theme.error : Theme.tertiary
                    elide: Text.ElideRight
                }
            }

            Flow {
                objectName: "tags"
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: card.tags.length > 0
                spacing: 4
                Repeater {
                    model: card.tags.slice(0, 4)
                    Rectangle {
                        required property string modelData
                        objectName: "tag"
                        width: tagText.implicitWidth + 14
                        height: 20
                        radius: 10
                        color: Theme.alpha(Theme.primaryContainer, 0.6)
                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: parent.modelData
                            font: Typography.labelSmall
                            color: Theme.onPrimaryContainer
                        }
                    }
                }
            }
        }
    }
}
