import QtQuick
import QtQuick.Layouts
import Quorval

// Share bars: one block per shareRow of `rows`, its label (small, muted),
// its amount and its share's text, and under them a thin bar filled to the
// share in `color` on a track of the same colour at 10 %. The bars grow to
// a new share over `duration`.
ColumnLayout {
    id: shares
    property var rows: []
    property color color: Theme.primary
    property int duration: Motion.scaled(300)
    property ColorRoles scheme: Theme

    spacing: 10

    Repeater {
        model: shares.rows
        ColumnLayout {
            id: row
            required property int index
            required property var modelData
            objectName: "shareRow" + index
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "shareLabel"
                    Layout.fillWidth: true
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.bodySmall
                    color: shares.scheme.onSurfaceVariant
                }
                Text {
                    objectName: "shareValue"
                    text: row.modelData.valueText
                    textFormat: Text.PlainText
                    font: Typography.labelLarge
                    color: shares.scheme.onSurface
                }
                Text {
                    objectName: "sharePercent"
                    text: row.modelData.shareText
                    textFormat: Text.PlainText
                    font: Typography.labelSmall
                    color: shares.scheme.onSurfaceVariant
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 3
                radius: 2
                color: Qt.rgba(shares.color.r, shares.color.g, shares.color.b, 0.1)
                Rectangle {
                    objectName: "shareFill"
                    property real share: Math.max(0, Math.min(100, row.modelData.share))
                    height: parent.height
                    radius: 2
                    width: parent.width * share / 100
                    color: shares.color
                    Behavior on share { NumberAnimation { duration: shares.duration } }
                }
            }
        }
    }
}
