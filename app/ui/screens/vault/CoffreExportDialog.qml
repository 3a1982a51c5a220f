import QtQuick
import QtQuick.Layouts
import Quorval

// The result of an accounting export: the folder the daemon wrote and what
// it holds, then "Fermer", "Email comptable" (the accountant's e-mail; it
// closes this dialog, so an export is announced once from here) and
// "Ouvrir le dossier".
Dialog {
    id: dialog
    property string chemin
    property var stats: []
    signal emailRequested()
    signal openFolderRequested()

    objectName: "exportDialog"
    width: parent ? Math.min(480, parent.width - 32) : 480

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "check_circle"
        filled: false
        size: 56
        color: "#43A047"
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "Export réussi"
        font: Typography.headlineSmall
        color: Theme.onSurface
    }
    Text {
        Layout.topMargin: 4
        text: "Dossier créé :"
        font: Typography.bodySmall
        color: Theme.onSurfaceVariant
    }
    TextEdit {
        objectName: "exportPath"
        Layout.fillWidth: true
        text: dialog.chemin
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: "monospace"
        font.pixelSize: 12
        color: Theme.onSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
    }
    Divider { Layout.fillWidth: true; Layout.topMargin: 4; Layout.bottomMargin: 4 }
    Repeater {
        model: dialog.stats
        RowLayout {
            required property var modelData
            required property int index
            objectName: "exportStat" + index
            Layout.fillWidth: true
            spacing: 12
            Icon { name: modelData.icon; filled: false; size: 20; color: Theme.primary }
            Text {
                objectName: "statLabel"
                Layout.fillWidth: true
                text: modelData.label
                textFormat: Text.PlainText
                font: Typography.bodyMedium
                color: Theme.onSurface
            }
            Text {
                objectName: "statValue"
                text: String(modelData.value)
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 15
                font.bold: true
                color: modelData.value > 0 ? Theme.primary : Theme.outline
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "exportCloseButton"
            text: "Fermer"
            onClicked: dialog.close()
        },
        TextButton {
            objectName: "exportEmailButton"
            text: "Email comptable"
            iconName: "forward_to_inbox"
            onClicked: { dialog.close(); dialog.emailRequested() }
        },
        FilledButton {
            objectName: "exportOpenButton"
            text: "Ouvrir le dossier"
            iconName: "open_in_new"
            onClicked: { dialog.close(); dialog.openFolderRequested() }
        }
    ]
}
