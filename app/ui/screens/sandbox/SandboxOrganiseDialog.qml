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
        delegate: RowLayout {
            required property var modelData
            width: list.width
            height: 28
            spacing: 8
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: modelData.from
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.onSurface
            }
            Icon {
                name: "arrow_forward"
                size: 16
                color: Theme.onSurfaceVariant
            }
            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: modelData.to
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
