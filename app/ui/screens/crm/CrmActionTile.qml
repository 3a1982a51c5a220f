import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A tile of the import/export menu: its icon above its title and subtitle,
// each on one line. Inactive, it is drawn in dimmed outline colours and
// does not react.
T.AbstractButton {
    id: tile
    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    property bool active: true
    signal tapped()

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    enabled: active
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 12
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: title
    onClicked: tile.tapped()

    readonly property color _ink: active ? Theme.primary : Theme.alpha(Theme.outline, 0.6)

    background: Rectangle {
        radius: 12
        color: tile.active ? Theme.alpha(Theme.primary, 0.06) : "transparent"
        border.width: 1
        border.color: tile.active ? Theme.alpha(Theme.primary, 0.25) : Theme.alpha(Theme.outline, 0.3)
        StateLayer { control: tile; tint: Theme.primary }
        FocusRing { control: tile }
    }

    contentItem: ColumnLayout {
        spacing: 4
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: tile.iconName
            filled: false
            size: 26
            color: tile._ink
        }
        Text {
            Layout.fillWidth: true
            text: tile.title
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.labelLarge
            color: tile.active ? Theme.onSurface : Theme.alpha(Theme.outline, 0.6)
        }
        Text {
            Layout.fillWidth: true
            text: tile.subtitle
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.bodySmall
            color: tile.active ? Theme.onSurfaceVariant : Theme.alpha(Theme.outline, 0.5)
        }
    }
}
