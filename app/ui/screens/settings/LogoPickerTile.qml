import QtQuick
import QtQuick.Layouts
import Quorval

// The logo of the PDFs: its preview (what is stored on this machine), its
// state, and the buttons that change or remove it.
RowLayout {
    id: tile
    property string source: ""
    property bool hasLogo: false
    property bool busy: false
    signal pickRequested()
    signal clearRequested()

    objectName: "logoTile"
    spacing: 12

    Rectangle {
        Layout.preferredWidth: 96
        Layout.preferredHeight: 60
        radius: 8
        color: Theme.surfaceContainerHighest
        border.width: 1
        border.color: Theme.outlineVariant
        CircularProgress {
            anchors.centerIn: parent
            visible: tile.busy
            width: 22
            height: 22
            strokeWidth: 2
        }
        RoundedImage {
            objectName: "logoPreview"
            anchors.fill: parent
            anchors.margins: 4
            visible: !tile.busy && tile.hasLogo
            source: tile.source
            radius: 4
            fillMode: RoundedImage.Fit
        }
        Icon {
            anchors.centerIn: parent
            visible: !tile.busy && !tile.hasLogo
            name: "image"
            size: 26
            color: Theme.onSurfaceVariant
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "logoTitle"
            text: tile.hasLogo ? "Logo chargé ✅" : "Aucun logo"
            textFormat: Text.PlainText
            font: Typography.titleSmall
            color: Theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            text: "PNG ou JPEG recommandé, apparaît en haut à gauche des PDFs."
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
    IconButton {
        objectName: "clearLogoButton"
        visible: tile.hasLogo
        iconName: "delete"
        toolTip: "Supprimer le logo"
        contentColor: Theme.error
        onClicked: tile.clearRequested()
    }
    TonalButton {
        objectName: "pickLogoButton"
        enabled: !tile.busy
        text: tile.hasLogo ? "Changer" : "Choisir"
        onClicked: tile.pickRequested()
    }
}
