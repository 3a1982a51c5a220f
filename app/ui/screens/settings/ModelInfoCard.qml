import QtQuick
import QtQuick.Layouts
import Quorval

// Which AI model the assistant uses (managed by the server).
Card {
    objectName: "modelCard"
    Layout.fillWidth: true

    RowLayout {
        width: parent.width
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Theme.primaryContainer
            Icon { anchors.centerIn: parent; name: "auto_awesome"; size: 20; color: Theme.onPrimaryContainer }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: "Gemini Flash + accélération Pro"
                font: Typography.titleSmall
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: "Le modèle est géré automatiquement : rapide au quotidien, il bascule sur Gemini Pro pour les tâches complexes."
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }
}
