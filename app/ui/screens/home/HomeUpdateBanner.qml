import QtQuick
import QtQuick.Layouts
import Quorval

// The new-version notice, while UpdateProvider offers one: a light green
// strip with the version, "Télécharger" when there is a download address,
// and "Plus tard", which hides this version for good. Its first reading of
// UpdateProvider starts the run's one update check.
Rectangle {
    id: banner
    objectName: "updateBanner"
    property HomeScreenState homeState
    readonly property color ink: "#2E7D32"

    visible: UpdateProvider.updateAvailable
    implicitHeight: row.implicitHeight + 12
    radius: 12
    color: "#E8F5E9"
    border.color: Theme.alpha(ink, 0.3)
    border.width: 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Icon { name: "system_update"; size: 20; color: banner.ink }
        Text {
            objectName: "updateText"
            Layout.fillWidth: true
            text: "Nouvelle version " + UpdateProvider.latestVersion + " disponible"
            textFormat: Text.PlainText
            font: Typography.bodyMedium
            color: banner.ink
            wrapMode: Text.Wrap
        }
        TextButton {
            objectName: "downloadButton"
            visible: UpdateProvider.downloadUrl !== ""
            text: "Télécharger"
            contentColor: banner.ink
            onClicked: banner.homeState.openDownload()
        }
        IconButton {
            objectName: "updateCloseButton"
            iconName: "close"
            toolTip: "Plus tard"
            contentColor: banner.ink
            onClicked: UpdateProvider.dismiss()
        }
    }
}
