import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The header of one folder's section in the sandbox explorer: its icon in
// the folder's colour, its path (or "Racine") and its count of files. A
// click opens or closes the section.
T.ItemDelegate {
    id: header
    property string title
    property string subtitle
    property string iconName
    property color iconColor
    property bool expanded: true
    signal toggled()

    implicitHeight: 56
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: title
    onClicked: toggled()

    contentItem: RowLayout {
        spacing: 12
        Icon {
            name: header.iconName
            size: 24
            color: header.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                objectName: "folderTitle"
                Layout.fillWidth: true
                text: header.title
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Typography.titleMedium
                color: Theme.onSurface
            }
            Text {
                objectName: "folderCount"
                text: header.subtitle
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Icon {
            name: header.expanded ? "expand_less" : "expand_more"
            size: 24
            color: Theme.onSurfaceVariant
        }
    }
    background: Rectangle {
        radius: 12
        color: "transparent"
        StateLayer { control: header }
        FocusRing { control: header }
    }
}
