import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The business profile card: who the user is, how complete the profile
// is; a tap opens the edit sheet.
Card {
    id: card
    signal editRequested()
    objectName: "profileCard"
    Layout.fillWidth: true
    padding: 0

    ProfileCard { id: summary }

    Item {
        width: parent.width
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight

        // The whole card is the button that opens the sheet.
        T.AbstractButton {
            id: area
            objectName: "profileCardArea"
            anchors.fill: parent
            hoverEnabled: true
            Accessible.name: "Modifier le profil"
            background: Rectangle {
                radius: card.radius
                color: "transparent"
                StateLayer { control: area }
            }
            onClicked: card.editRequested()
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: summary.isEmpty ? 16 : 0
                spacing: 14
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 22
                    color: Theme.primaryContainer
                    Icon {
                        anchors.centerIn: parent
                        name: "business"
                        filled: !summary.isEmpty
                        size: 22
                        color: Theme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "profileTitle"
                        Layout.fillWidth: true
                        text: summary.title
                        textFormat: Text.PlainText
                        font: Typography.titleMedium
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "profileInvite"
                        Layout.fillWidth: true
                        visible: summary.isEmpty
                        text: "Dites à QUORVAL qui vous êtes : il adaptera automatiquement ses réponses à votre activité."
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "profileDetail"
                        Layout.fillWidth: true
                        visible: !summary.isEmpty && summary.detailLine !== ""
                        text: summary.detailLine
                        textFormat: Text.PlainText
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "profileDescription"
                        Layout.fillWidth: true
                        visible: !summary.isEmpty && summary.description !== ""
                        text: summary.description
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 12
                        font.italic: true
                        color: Theme.alpha(Theme.onSurfaceVariant, 0.75)
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Icon {
                    name: summary.isEmpty ? "add" : "edit"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
            }

            RowLayout {
                visible: !summary.isEmpty
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 14
                spacing: 10
                LinearProgress {
                    Layout.fillWidth: true
                    value: summary.filledCount / 12
                    color: summary.filledCount === 12 ? "#388E3C" : Theme.primary
                }
                Text {
                    objectName: "profileCount"
                    text: summary.filledCount === 12 ? "✅ Profil complet" : summary.filledCount + "/12 champs"
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: summary.filledCount === 12 ? Font.DemiBold : Font.Normal
                    color: summary.filledCount === 12 ? "#388E3C" : Theme.onSurfaceVariant
                }
            }
        }
    }
}
