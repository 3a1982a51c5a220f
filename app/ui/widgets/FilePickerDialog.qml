import QtQuick
import QtQuick.Layouts
import Quorval

// The application's file dialog (made by QuickFileDialogs): "open" picks
// one or, with `multiple`, several files; "save" picks a folder and a name,
// `suggestedName` first; "folder" picks the folder shown. finished(paths)
// tells the choice once: the chosen paths, or [] when the user cancelled or
// dismissed it.
Dialog {
    id: picker
    objectName: "filePickerDialog"
    property string mode: "open"
    property bool multiple: false
    property string suggestedName: ""
    property string startFolder: ""
    // Only files of these extensions are offered (lower case, no dot; []: all).
    property var extensions: []
    signal finished(var paths)

    property bool _answered: false
    readonly property bool _saving: mode === "save"
    readonly property bool _choosingFolder: mode === "folder"
    // Reads the folder too, so that it follows a change of folder.
    readonly property bool _nameTaken: _saving && listing.folder !== "" && listing.exists(nameField.text)
    readonly property bool _canAccept: _choosingFolder ? listing.folder !== ""
                                       : _saving ? listing.pathFor(nameField.text) !== ""
                                       : listing.selectedCount > 0

    function _finish(paths) {
        if (_answered)
            return
        _answered = true
        finished(paths)
        close()
    }
    function _accept() {
        if (!_canAccept)
            return
        _finish(_choosingFolder ? [listing.folder]
                : _saving ? [listing.pathFor(nameField.text)] : listing.selectedPaths())
    }

    width: parent ? Math.min(680, parent.width - 48) : 560
    onClosed: _finish([])
    Component.onCompleted: {
        listing.extensions = extensions
        listing.foldersOnly = _choosingFolder
        listing.folder = startFolder
        nameField.text = suggestedName
    }

    FolderListing { id: listing }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: listing.places
            delegate: Chip {
                required property var modelData
                text: modelData.label
                iconName: "folder"
                onClicked: listing.folder = modelData.path
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        IconButton {
            objectName: "pickerUp"
            iconName: "arrow_upward"
            toolTip: "Dossier parent"
            enabled: listing.canGoUp
            onClicked: listing.up()
        }
        Text {
            objectName: "pickerFolder"
            Layout.fillWidth: true
            text: listing.folder
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 300
        radius: 12
        color: Theme.surfaceContainerLow
        clip: true

        ListView {
            id: entries
            objectName: "pickerEntries"
            anchors.fill: parent
            anchors.margins: 4
            model: listing
            boundsBehavior: Flickable.StopAtBounds
            delegate: ListTile {
                required property int index
                required property string name
                required property bool isFolder
                required property bool selected
                required property string detail
                objectName: "pickerEntry_" + name
                width: entries.width
                implicitHeight: 48
                text: name
                iconName: isFolder ? "folder" : "description"
                // While saving, files show what the folder holds; only
                // folders open.
                enabled: isFolder || !picker._saving
                trailing: Component {
                    Text {
                        text: detail
                        textFormat: Text.PlainText
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    z: -1
                    radius: 8
                    color: Theme.secondaryContainer
                    visible: selected
                }
                onClicked: listing.activate(index, picker.multiple)
                onDoubleClicked: {
                    if (!isFolder && !picker._saving)
                        picker._accept()
                }
            }
            Text {
                anchors.centerIn: parent
                visible: entries.count === 0
                text: picker._choosingFolder ? "Aucun sous-dossier" : "Dossier vide"
                textFormat: Text.PlainText
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
            }
        }
    }

    OutlinedTextField {
        id: nameField
        objectName: "pickerName"
        visible: picker._saving
        Layout.fillWidth: true
        label: "Nom du fichier"
        supportingText: picker._nameTaken ? "Un fichier de ce nom existe déjà : il sera remplacé." : ""
        onAccepted: picker._accept()
    }

    buttons: [
        TextButton {
            objectName: "pickerCancel"
            text: "Annuler"
            onClicked: picker._finish([])
        },
        TextButton {
            objectName: "pickerAccept"
            text: picker._choosingFolder ? "Choisir ce dossier"
                  : picker._saving ? (picker._nameTaken ? "Remplacer" : "Enregistrer")
                  : (picker.multiple && listing.selectedCount > 1
                     ? "Ouvrir (" + listing.selectedCount + ")" : "Ouvrir")
            enabled: picker._canAccept
            onClicked: picker._accept()
        }
    ]
}
