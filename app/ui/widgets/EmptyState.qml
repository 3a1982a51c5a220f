import QtQuick
import QtQuick.Layouts
import Quorval

// What a list shows when it has nothing: a large icon, a title, a line of
// explanation and, given an `actionText`, a button (action() on a click).
ColumnLayout {
    id: empty
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string iconName: ""
    property string title: ""
    property string text: ""
    property string actionText: ""
    property string actionIconName: ""
    signal action()

    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: empty.iconName
        filled: false
        size: 64
        color: empty.scheme.outline
    }
    Text {
        objectName: "emptyTitle"
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        text: empty.title
        font: Typography.titleMedium
        color: empty.scheme.onSurface
    }
    Text {
        objectName: "emptyText"
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 420
        visible: empty.text !== ""
        text: empty.text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Typography.bodyMedium
        color: empty.scheme.onSurfaceVariant
    }
    FilledButton {
        objectName: "emptyAction"
        scheme: empty.scheme
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        visible: empty.actionText !== ""
        text: empty.actionText
        iconName: empty.actionIconName
        onClicked: empty.action()
    }
}
