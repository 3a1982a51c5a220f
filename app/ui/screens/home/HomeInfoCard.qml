import QtQuick
import QtQuick.Layouts
import Quorval

// A status card or an indicator: a bar of its colour along the left edge,
// its icon and a small dot, the label in small secondary text, the value on
// one line, then a subtitle and, when it acts, the action text in its
// colour. Only a card with an action (or `tappable`) takes taps.
Rectangle {
    id: card
    property string iconName: ""
    property string label: ""
    property string value: ""
    property string subtitle: ""
    property string actionText: ""
    property color accent: Theme.primary
    property bool tappable: actionText !== ""
    property bool largeValue: false
    // A count shown on the icon (the files card); none at 0.
    property int badgeCount: 0
    signal tapped()

    implicitHeight: body.implicitHeight + 24
    radius: 12
    color: Theme.surfaceContainerHigh
    clip: true

    Rectangle {
        width: 4
        height: parent.height
        color: card.accent
    }

    MouseArea {
        objectName: card.objectName + "Tap"
        anchors.fill: parent
        enabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 4

        RowLayout {
            spacing: 6
            Item {
                implicitWidth: 22
                implicitHeight: 22
                Icon { anchors.centerIn: parent; name: card.iconName; size: 20; color: card.accent }
                Badge {
                    objectName: card.objectName + "Badge"
                    visible: card.badgeCount > 0
                    text: String(card.badgeCount)
                    x: parent.width - width / 2
                    y: -height / 2
                }
            }
            Rectangle { width: 6; height: 6; radius: 3; color: card.accent }
        }
        Text {
            Layout.fillWidth: true
            text: card.label
            font: Typography.labelSmall
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
        Text {
            objectName: card.objectName + "Value"
            Layout.fillWidth: true
            text: card.value
            textFormat: Text.PlainText
            font.family: Typography.titleMedium.family
            font.pixelSize: card.largeValue ? Typography.titleLarge.pixelSize : Typography.titleSmall.pixelSize
            font.weight: card.largeValue ? Font.Bold : Font.DemiBold
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Text {
            objectName: card.objectName + "Subtitle"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.subtitle
            font: Typography.labelSmall
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
        Text {
            objectName: card.objectName + "Action"
            visible: card.actionText !== ""
            text: card.actionText
            font: Typography.labelMedium
            color: card.accent
        }
    }
}
