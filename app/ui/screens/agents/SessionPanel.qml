import QtQuick
import QtQuick.Layouts
import Quorval

// The panel of the daemon's conversation sessions: a header with
// "Nouveau", then the sessions newest first in their day groups
// (SessionListModel), or "Aucune conversation". It only forwards gestures.
Rectangle {
    id: panel
    signal selected(string id)
    signal createRequested()
    signal renameRequested(string id, string title)
    signal clearRequested(string id, string title)
    signal deleteRequested(string id, string title)

    color: Theme.surfaceContainerLow

    SessionListModel { id: sessions }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Icon { name: "history"; size: 22; color: Theme.onSurfaceVariant }
            Text {
                Layout.fillWidth: true
                text: "Historique"
                font: Typography.titleMedium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            FilledButton {
                objectName: "newSessionButton"
                text: "Nouveau"
                iconName: "add"
                leftPadding: 12
                rightPadding: 16
                implicitHeight: 36
                onClicked: panel.createRequested()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "noSessions"
                anchors.centerIn: parent
                visible: sessions.count === 0
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "chat_bubble_outline"
                    size: 40
                    color: Theme.outline
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Aucune conversation"
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            ListView {
                id: list
                objectName: "sessionList"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                visible: sessions.count > 0
                clip: true
                spacing: 2
                boundsBehavior: Flickable.StopAtBounds
                model: sessions
                section.property: "group"
                section.delegate: Text {
                    required property string section
                    objectName: "sessionGroup_" + section
                    width: ListView.view.width
                    leftPadding: 12
                    topPadding: 12
                    bottomPadding: 4
                    text: section
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    font.letterSpacing: 0.8
                    font.capitalization: Font.AllUppercase
                    color: Theme.primary
                }
                delegate: SessionTile {
                    width: ListView.view.width
                    onSelected: panel.selected(sessionId)
                    onRenameRequested: panel.renameRequested(sessionId, title)
                    onClearRequested: panel.clearRequested(sessionId, title)
                    onDeleteRequested: panel.deleteRequested(sessionId, title)
                }
            }
        }
    }
}
