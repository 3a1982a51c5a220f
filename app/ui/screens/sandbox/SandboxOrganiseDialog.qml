import QtQuick
import QtQuick.Layouts
import Quorval

// Asks before the sandbox's root files are moved into folders: the count
// and each move, the file's name and where it goes. answered(true) on
// "Organiser"; "Annuler" or a dismissal answer false.
Dialog {
    id: dialog
    objectName: "organiseDialog"
    property var moves: []
    property bool _confirmed: false
    signal answered(bool confirmed)

    title: "Réorganiser la sandbox"
    iconName: "auto_fix_high"
    onOpened: _confirmed = false
    onClosed: answered(_confirmed)

    Text {
        objectName: "organiseCount"
        Layout.fillWidth: true
        text: dialog.moves.length + " fichier(s) seront déplacés :"
        textFormat: Text.PlainText
        font.family: Typography.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    ListView {
        id: list
        objectName: "organiseMoves"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(320, contentHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.moves
        // Each side as wide as its name when both fit; otherwise the name
        // keeps what the destination leaves it, at least two fifths, and the
        // destination takes the rest.
        delegate: Item {
            id: move
            required property var modelData
            readonly property real room: width - arrow.width - 16
            readonly property real fromWidth: Math.min(Math.ceil(fromText.implicitWidth),
                                                       Math.max(room - Math.ceil(toText.implicitWidth), room * 0.4))
            width: list.width
            height: 28
            Text {
                id: fromText
                objectName: "organiseFrom"
                width: move.fromWidth
                anchors.verticalCenter: parent.verticalCenter
                text: move.modelData.from
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.onSurface
            }
            Icon {
                id: arrow
                x: fromText.width + 8
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_forward"
                size: 16
                color: Theme.onSurfaceVariant
            }
            Text {
                id: toText
                objectName: "organiseTo"
                x: arrow.x + arrow.width + 8
                width: Math.min(Math.ceil(implicitWidth), move.room - move.fromWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: move.modelData.to
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.primary
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "organiseCancel"
            text: "Annuler"
            onClicked: dialog.close()
        },
        TextButton {
            objectName: "organiseConfirm"
            text: "Organiser"
            iconName: "check"
            onClicked: {
                dialog._confirmed = true
                dialog.close()
            }
        }
    ]
}
