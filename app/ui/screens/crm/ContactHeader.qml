import QtQuick
import QtQuick.Layouts
import Quorval

// The background of the contact page's header: a diagonal gradient of the
// status colour (90 % to 55 %), the avatar with the initials, the chips
// (status, relation when not "pro", category when not "autre") and the
// count of exchanges. `reveal` (0 to 1) fades the avatar and the chips out
// as the header collapses.
Rectangle {
    id: header
    required property var pageState
    property real reveal: 1
    readonly property color statusColor: header.pageState.hasContact
        ? CrmStatus.color(header.pageState.contact.status, Theme.primary, Theme.outline) : Theme.primary

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.alpha(header.statusColor, 0.9) }
        GradientStop { position: 1; color: Theme.alpha(header.statusColor, 0.55) }
    }
    // The diagonal: a vertical wash over the horizontal gradient.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.alpha("black", 0.12) }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 16
        spacing: 16
        opacity: header.reveal
        visible: opacity > 0.02

        Rectangle {
            implicitWidth: 72
            implicitHeight: 72
            radius: 36
            color: Theme.alpha("white", 0.22)
            border.width: 2
            border.color: "white"
            Text {
                objectName: "headerInitials"
                anchors.centerIn: parent
                text: header.pageState.initials
                font.family: Typography.family
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: header.pageState.headerChips
                    Rectangle {
                        required property string modelData
                        required property int index
                        implicitWidth: chipText.implicitWidth + 16
                        implicitHeight: 24
                        radius: 12
                        color: Theme.alpha("white", 0.22)
                        Text {
                            id: chipText
                            objectName: "headerChip" + parent.index
                            anchors.centerIn: parent
                            text: parent.modelData
                            font: Typography.labelMedium
                            color: "white"
                        }
                    }
                }
            }
            Text {
                objectName: "headerInteractionCount"
                visible: text !== ""
                text: header.pageState.interactionCountText
                font: Typography.bodySmall
                color: Theme.alpha("white", 0.85)
            }
        }
    }
}
