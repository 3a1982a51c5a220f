import QtQuick
import QtQuick.Layouts
import Quorval

// What the conversation shows before its first message: while connected,
// the greeting and the suggestions (suggestionPicked(index) when one is
// pressed); otherwise that the daemon is not connected.
Item {
    id: root
    property bool connected: false
    property var suggestions: []
    signal suggestionPicked(int index)

    Flickable {
        objectName: "emptyGreeting"
        anchors.fill: parent
        visible: root.connected
        contentWidth: width
        contentHeight: Math.max(height, greeting.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: greeting
            width: Math.min(parent.width - 48, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 12

            PelumarLogo { Layout.alignment: Qt.AlignHCenter; size: 72 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Bonjour, je suis QUORVAL"
                font: Typography.headlineSmall
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Votre assistant de gestion : devis, factures, clients, agenda."
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: "Suggestions"
                font: Typography.labelLarge
                color: Theme.onSurfaceVariant
            }
            CentredFlow {
                objectName: "suggestionChips"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.suggestions
                    Chip {
                        required property int index
                        required property var modelData
                        objectName: "suggestion" + index
                        text: modelData.emoji + " " + modelData.label
                        onClicked: root.suggestionPicked(index)
                    }
                }
            }
        }
    }

    EmptyState {
        objectName: "emptyOffline"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !root.connected
        iconName: "cloud_off"
        title: "Daemon non connecté"
        text: "Revenez à l'accueil et connectez le daemon."
    }
}
