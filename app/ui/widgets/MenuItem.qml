import QtQuick
import QtQuick.Templates as T
import Quorval

// One entry of a Menu: an optional leading icon and its label, with an
// optional smaller line under it (`subtitle`); `tint` colours the icon and
// the label (e.g. Theme.error for a deletion); `trailingIconName` ends the
// line with a small icon (a check mark on the chosen entry).
T.MenuItem {
    id: entry
    property string iconName: ""
    property string trailingIconName: ""
    property color tint: Theme.onSurface
    property string subtitle: ""

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: subtitle !== "" ? 56 : 48
    leftPadding: 12
    rightPadding: 12
    font: Typography.labelLarge
    hoverEnabled: true
    Accessible.name: text

    contentItem: Row {
        spacing: 12
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.iconName !== ""
            name: entry.iconName
            filled: false
            size: 24
            color: entry.enabled ? entry.tint : Theme.alpha(Theme.onSurface, 0.38)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: entry.text
                textFormat: Text.PlainText
                font: entry.font
                color: entry.enabled ? entry.tint : Theme.alpha(Theme.onSurface, 0.38)
            }
            Text {
                visible: entry.subtitle !== ""
                text: entry.subtitle
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.trailingIconName !== ""
            name: entry.trailingIconName
            size: 18
            color: entry.enabled ? entry.tint : Theme.alpha(Theme.onSurface, 0.38)
        }
    }
    background: Rectangle {
        implicitWidth: 180
        color: "transparent"
        StateLayer { control: entry; tint: entry.tint }
    }
}
