import QtQuick
import QtQuick.Layouts
import Quorval

// One tappable line of the contact page's cards: a leading icon, its text
// and an optional trailing icon; `tapped()` when it is clicked.
Item {
    id: line
    property string iconName: ""
    property string text: ""
    property string trailingIconName: ""
    property color textColor: Theme.onSurface
    property int textWeight: Font.Normal
    property color iconColor: Theme.onSurfaceVariant
    property bool interactive: true
    default property alias extra: trailingRow.data
    signal tapped()

    implicitHeight: 44
    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: area.containsMouse && line.interactive ? Theme.alpha(Theme.onSurface, 0.06) : "transparent"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: line.interactive
        enabled: line.interactive
        cursorShape: line.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: line.tapped()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 12
        Icon {
            name: line.iconName
            filled: false
            size: 20
            color: line.iconColor
        }
        Text {
            textFormat: Text.PlainText
            objectName: "lineText"
            Layout.fillWidth: true
            text: line.text
            elide: Text.ElideRight
            font.family: Typography.bodyMedium.family
            font.pixelSize: Typography.bodyMedium.pixelSize
            font.weight: line.textWeight
            color: line.textColor
        }
        RowLayout {
            id: trailingRow
            spacing: 0
        }
        Icon {
            visible: line.trailingIconName !== ""
            name: line.trailingIconName || "open_in_new"
            filled: false
            size: 18
            color: Theme.outline
        }
    }
}
