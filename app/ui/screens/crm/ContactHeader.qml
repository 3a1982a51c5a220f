import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorval

// The background of the contact page's header: a diagonal gradient of the
// status colour (90 % to 55 %), the avatar with the initials, the chips
// (status, relation when not "pro", category when not "autre") and the
// count of exchanges. `reveal` (0 to 1) fades the avatar and the chips out
// as the header collapses.
Item {
    id: header
    required property var pageState
    property real reveal: 1
    readonly property color statusColor: header.pageState.hasContact
        ? CrmStatus.color(header.pageState.contact.status, Theme.primary, Theme.outline) : Theme.primary

    // The page's own surface under the translucent gradient: the collapsed
    // bar stays one colour while the page scrolls beneath it.
    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }
    Shape {
        objectName: "headerGradient"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: header.width
                y2: header.height
                GradientStop { position: 0; color: Theme.alpha(header.statusColor, 0.9) }
                GradientStop { position: 1; color: Theme.alpha(header.statusColor, 0.55) }
            }
            PathPolyline {
                path: [Qt.point(0, 0), Qt.point(header.width, 0), Qt.point(header.width, header.height),
                       Qt.point(0, header.height), Qt.point(0, 0)]
            }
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
                textFormat: Text.PlainText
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
                            textFormat: Text.PlainText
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
                textFormat: Text.PlainText
                objectName: "headerInteractionCount"
                visible: text !== ""
                text: header.pageState.interactionCountText
                font: Typography.bodySmall
                color: Theme.alpha("white", 0.85)
            }
        }
    }
}
