import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// One contact of the list: the avatar in its status colour, the name with
// its category and status chips, the company, the last contact and the
// follow-up, and up to four tags; an overdue follow-up outlines the card in
// the error colour. A tap opens the contact. Dragged sideways, the card
// follows the finger over the action behind it: rightwards "Interaction",
// leftwards "Supprimer". Let go past `threshold`, it slides out and asks
// for the action (logRequested, deleteRequested) and stays out until its
// opener calls settle() (the sheet or the dialog closed); let go before,
// it springs back. The swipe is the card's own (a DragHandler and one
// animation), so every swipe of a card acts the same, also the second. While
// its deletion runs (`deleting`) the card is dimmed and cannot be swiped.
Item {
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
    // False while the list scrolls: a drift sideways then is no swipe.
    property bool swipeable: true
    signal opened()
    signal logRequested()
    signal deleteRequested()

    readonly property color statusColour: CrmLook.statusColor(status, Theme.primary, Theme.outline)
    readonly property real cardRadius: 12
    // How far the card stands from its place: > 0 rightwards, < 0 leftwards.
    readonly property real swipeOffset: face.x
    // How far a swipe must go for its action to be asked.
    readonly property real threshold: width * 0.4

    // Back to its place, after the action's sheet or dialog closed.
    function settle() {
        card._slideTo(0)
    }

    function _slideTo(x) {
        slide.stop()
        slide.to = x
        slide.start()
    }
    function _release() {
        const offset = face.x
        if (Math.abs(offset) < card.threshold) {
            card._slideTo(0)
        } else if (offset > 0) {
            card._slideTo(card.width)
            card.logRequested()
        } else {
            card._slideTo(-card.width)
            card.deleteRequested()
        }
    }

    objectName: "contactCard_" + contactId
    implicitHeight: face.implicitHeight
    enabled: !deleting
    opacity: deleting ? 0.5 : 1
    Accessible.name: displayName

    NumberAnimation {
        id: slide
        target: face
        property: "x"
        duration: Motion.scaled(180)
        easing.type: Easing.OutCubic
    }

    // Behind the card, the action its swipe reveals.
    Rectangle {
        objectName: "swipeLog"
        anchors.fill: parent
        visible: face.x > 0
        radius: card.cardRadius
        color: "#00897B"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            opacity: Math.min(1, 0.35 + 0.65 * face.x / Math.max(1, card.threshold))
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "add_comment"; size: 20; color: "white" }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Interaction"
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }
    Rectangle {
        objectName: "swipeDelete"
        anchors.fill: parent
        visible: face.x < 0
        radius: card.cardRadius
        color: Theme.error
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            opacity: Math.min(1, 0.35 - 0.65 * face.x / Math.max(1, card.threshold))
            Text {
                textFormat: Text.PlainText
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

    T.ItemDelegate {
        id: face
        objectName: "cardFace"
        width: card.width
        height: card.height
        implicitHeight: content.implicitHeight + topPadding + bottomPadding
        padding: 12
        hoverEnabled: true

        onClicked: if (face.x === 0) card.opened()

        // Sideways only: an upward or downward drag stays the list's. The
        // translation is the pointer's since the press, in the scene, so the
        // card moving under it does not feed back.
        DragHandler {
            id: drag
            objectName: "swipeDrag"
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            enabled: card.swipeable && !card.deleting
            // It takes the press from the card's button; once sideways, the
            // list does not take the drag back.
            grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
            property real startX: 0
            onActiveChanged: {
                if (active) {
                    slide.stop()
                    startX = face.x
                } else {
                    card._release()
                }
            }
            onTranslationChanged: {
                if (active)
                    face.x = Math.max(-card.width, Math.min(card.width, startX + translation.x))
            }
        }

        background: Rectangle {
            radius: card.cardRadius
            color: Theme.surfaceContainerLow
            border.width: card.isFollowupOverdue ? 1.2 : 1
            border.color: card.isFollowupOverdue ? Theme.alpha(Theme.error, 0.55) : Theme.outlineVariant
            StateLayer { control: face }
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
                    textFormat: Text.PlainText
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
                        textFormat: Text.PlainText
                        objectName: "displayName"
                        // Its own width, ellipsised only when the line is too short.
                        Layout.preferredWidth: implicitWidth
                        Layout.maximumWidth: Math.max(80, face.availableWidth - 220)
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
                            textFormat: Text.PlainText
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
                            textFormat: Text.PlainText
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
                    textFormat: Text.PlainText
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
                        textFormat: Text.PlainText
                        objectName: "lastContact"
                        text: card.lastContactLabel
                        font: Typography.bodySmall
                        color: Theme.outline
                    }
                    Text {
                        textFormat: Text.PlainText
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
                                textFormat: Text.PlainText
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
}
