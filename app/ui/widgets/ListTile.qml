import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A row of a list: leading icon, title, optional supporting text, and a
// trailing item (a switch, a chevron ...). Clicking it emits clicked().
T.ItemDelegate {
    id: tile
    property string iconName: ""
    property string subtitle: ""
    property Component trailing: null

    implicitWidth: 360
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: tile.iconName !== ""
            name: tile.iconName
            filled: false
            size: 24
            color: Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.fillWidth: true
                text: tile.text
                textFormat: Text.PlainText
                font: Typography.bodyLarge
                color: tile.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Loader {
            visible: tile.trailing !== null
            sourceComponent: tile.trailing
        }
    }
    background: Rectangle {
        color: "transparent"
        StateLayer { control: tile }
        FocusRing { control: tile; anchors.margins: 2 }
    }
}
