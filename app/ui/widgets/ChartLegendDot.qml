import QtQuick
import QtQuick.Layouts
import Quorval

// A chart's legend entry: a small filled circle of `color` and its label in
// small muted text.
RowLayout {
    id: legend
    property color color: Theme.primary
    property string text: ""
    property ColorRoles scheme: Theme
    spacing: 6
    Rectangle {
        implicitWidth: 10
        implicitHeight: 10
        radius: 5
        color: legend.color
    }
    Text {
        text: legend.text
        textFormat: Text.PlainText
        font: Typography.bodySmall
        color: legend.scheme.onSurfaceVariant
    }
}
