import QtQuick
import Quorval

// A count on an icon (navigation bar items): an error-coloured pill with
// the text, or a 6-pixel dot when the text is empty.
Rectangle {
    id: badge
    property string text: ""
    readonly property bool small: text === ""

    implicitWidth: small ? 6 : Math.max(16, label.implicitWidth + 8)
    implicitHeight: small ? 6 : 16
    radius: height / 2
    color: Theme.error

    Text {
        id: label
        anchors.centerIn: parent
        visible: !badge.small
        text: badge.text
        textFormat: Text.PlainText
        color: Theme.onError
        font: Typography.labelSmall
    }
}
