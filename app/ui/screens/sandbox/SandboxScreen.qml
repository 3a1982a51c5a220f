import QtQuick
import QtQuick.Layouts
import Quorval

// The "Fichiers" tab: the sandbox's files by folder, with their actions
// (preview, open, download, delete), the import from disk and the
// organisation of the root into folders. SandboxProvider holds the files;
// SandboxScreenState runs the actions; this file lays them out.
Rectangle {
    id: screen
    objectName: "sandboxScreen"
    color: Theme.surface

    // The file shown in the preview page, or null for the list.
    property var previewFile: null

    function showPreview(path, name, iconType) {
        previewFile = { path: path, name: name, iconType: iconType }
    }

    SandboxScreenState {
        id: actions
        onSnackRequested: (text, tone, durationMs) => snack.showTone(text, tone, durationMs)
        onSnacksCleared: snack.close()
        onDeleteConfirmationRequested: name => {
            deleteDialog.text = "Le fichier « " + name + " » sera définitivement supprimé du sandbox."
            deleteDialog.open()
        }
        onOrganiseConfirmationRequested: moves => {
            organiseDialog.moves = moves
            organiseDialog.open()
        }
    }

    SandboxExplorerModel { id: explorer }

    // After the first frame: load the list, and the new files count as seen.
    Component.onCompleted: Qt.callLater(() => {
        SandboxProvider.reload()
        SandboxProvider.markAllSeen()
    })

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: screen.previewFile === null

        TopAppBar {
            Layout.fillWidth: true
            title: "Sandbox · Mes fichiers"
            actions: [
                CircularProgress {
                    objectName: "importProgress"
                    visible: actions.importing
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    Layout.rightMargin: 10
                    strokeWidth: 2.5
                },
                IconButton {
                    objectName: "organiseButton"
                    iconName: "auto_fix_high"
                    iconFilled: false
                    toolTip: "Demander à QUORVAL de réorganiser la sandbox"
                    onClicked: actions.organise()
                },
                IconButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    toolTip: "Actualiser"
                    onClicked: SandboxProvider.reload()
                }
            ]
        }

        // While files are sent: how many of them, and which one.
        ColumnLayout {
            objectName: "importBar"
            visible: actions.importing
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 4
            LinearProgress {
                objectName: "importBarProgress"
                Layout.fillWidth: true
                value: actions.importTotal > 0 ? actions.importDone / actions.importTotal : 0
            }
            Text {
                objectName: "importBarText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: "Importation " + Math.min(actions.importDone + 1, actions.importTotal) + "/" + actions.importTotal
                      + (actions.importCurrentName !== "" ? " · " + actions.importCurrentName : "")
                elide: Text.ElideMiddle
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "sandboxLoading"
                anchors.centerIn: parent
                visible: SandboxProvider.isLoading
            }

            ColumnLayout {
                objectName: "sandboxError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: !SandboxProvider.isLoading && SandboxProvider.hasError
                spacing: 16
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error"
                    filled: false
                    size: 48
                    color: Theme.error
                }
                Text {
                    objectName: "sandboxErrorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: SandboxProvider.error
                    textFormat: Text.PlainText
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
                TonalButton {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Réessayer"
                    iconName: "refresh"
                    onClicked: SandboxProvider.reload()
                }
            }

            EmptyState {
                objectName: "sandboxEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: !SandboxProvider.isLoading && !SandboxProvider.hasError && !SandboxProvider.hasFiles
                iconName: "folder_open"
                title: "Le sandbox est vide"
                text: "Demande à QUORVAL de créer un fichier\npour le voir apparaître ici automatiquement."
            }

            Flickable {
                id: list
                objectName: "sandboxExplorer"
                anchors.fill: parent
                visible: !SandboxProvider.isLoading && !SandboxProvider.hasError && SandboxProvider.hasFiles
                contentWidth: width
                contentHeight: rows.implicitHeight + 96
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: rows
                    x: 16
                    y: 8
                    width: list.width - 32
                    spacing: 4
                    Repeater {
                        model: explorer
                        delegate: Loader {
                            required property string kind
                            required property string sectionKey
                            required property string title
                            required property string subtitle
                            required property string iconName
                            required property color iconColor
                            required property bool expanded
                            required property string path
                            required property string iconType
                            width: rows.width
                            sourceComponent: kind === "folder" ? folderRow : fileRow
                        }
                    }
                }
            }

            FloatingActionButton {
                objectName: "importButton"
                anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
                text: actions.importing ? "Importation…" : "Importer"
                iconName: "upload"
                busy: actions.importing
                enabled: !actions.importing
                toolTip: "Importer des fichiers dans le sandbox"
                onClicked: actions.importFiles()
            }
        }
    }

    Component {
        id: folderRow
        SandboxFolderHeader {
            title: parent.title
            subtitle: parent.subtitle
            iconName: parent.iconName
            iconColor: parent.iconColor
            expanded: parent.expanded
            objectName: "folder_" + parent.title
            onToggled: explorer.toggle(parent.sectionKey)
        }
    }

    Component {
        id: fileRow
        SandboxFileCard {
            name: parent.title
            details: parent.subtitle
            iconName: parent.iconName
            iconColor: parent.iconColor
            objectName: "file_" + parent.path
            onPreview: screen.showPreview(parent.path, parent.title, parent.iconType)
            onOpen: actions.openFile(parent.path)
            onDownload: actions.download(parent.path, parent.title, screen)
            onRemove: actions.confirmDelete(parent.path, parent.title)
        }
    }

    Loader {
        objectName: "previewPage"
        anchors.fill: parent
        active: screen.previewFile !== null
        sourceComponent: SandboxFilePreview {
            file: screen.previewFile
            onBack: screen.previewFile = null
            onDownload: (path, name, page) => actions.download(path, name, page)
        }
    }

    ConfirmDeleteDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property bool _confirmed: false
        title: "Supprimer ce fichier ?"
        onOpened: _confirmed = false
        onAccepted: _confirmed = true
        onClosed: actions.answerDelete(_confirmed)
    }

    SandboxOrganiseDialog {
        id: organiseDialog
        onAnswered: confirmed => actions.answerOrganise(confirmed)
    }

    SnackBar { id: snack; objectName: "sandboxSnack" }
}
