import QtQuick
import Quorval

// A small pill-shaped label (a category, a tag): on primaryContainer when
// `accent` is set, in neutral colours otherwise.
Rectangle {
    id: pill
    property string text: ""
    property bool accent: false

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    radius: height / 2
    color: accent ? Theme.primaryContainer : Theme.surfaceContainerHighest

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: pill.text
        font: Typography.labelMedium
        color: pill.accent ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
    }
}
