import QtQuick
import QtQuick.Templates as T
import Quorval

// The plain tooltip of an icon button or a floating button: a short label on
// inverseSurface under its control, shown after the pointer rested on it.
T.ToolTip {
    id: tip
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    margins: 8
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    delay: Motion.scaled(500)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(100) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(75) } }

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Typography.bodySmall
        color: tip.scheme.inverseOnSurface
    }
    background: Rectangle {
        implicitHeight: 24
        radius: 4
        color: tip.scheme.inverseSurface
    }
}
