import QtQuick
import QtQuick.Layouts
import Quorval

// "Fichiers récents": the first three files of the sandbox, with their
// kind's icon and size; each leads to the files tab. Shown with or
// without the daemon link.
ColumnLayout {
    id: panel
    objectName: "recentFiles"
    property HomeScreenState homeState
    visible: homeState.files.length > 0
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text { Layout.fillWidth: true; text: "Fichiers récents"; font: Typography.titleMedium; color: Theme.onSurface }
        TextButton { text: "Voir tout"; onClicked: Router.go("/sandbox") }
    }
    Repeater {
        model: panel.homeState.files
        Rectangle {
            id: card
            required property var modelData
            required property int index
            objectName: "fileCard" + index
            Layout.fillWidth: true
            implicitHeight: 52
            radius: 12
            color: Theme.surfaceContainerHigh
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: Router.go("/sandbox") }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 12
                Icon { objectName: "fileIcon"; name: card.modelData.icon; size: 22; color: card.modelData.color }
                Text {
                    objectName: "fileName"
                    Layout.fillWidth: true
                    text: card.modelData.name
                    textFormat: Text.PlainText
                    font: Typography.bodyMedium
                    color: Theme.onSurface
                    elide: Text.ElideMiddle
                }
                Text { text: card.modelData.size; font: Typography.labelSmall; color: Theme.onSurfaceVariant }
                Icon { name: "chevron_right"; size: 20; color: Theme.onSurfaceVariant }
            }
        }
    }
}
