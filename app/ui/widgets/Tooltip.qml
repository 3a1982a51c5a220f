import QtQuick
import QtQuick.Templates as T
import Quorval

// A plain tooltip: a short label on inverseSurface under the control it
// describes, shown after a short hover. IconButton shows one from its
// `tooltip`; other controls place one and bind `visible` to their hover.
T.ToolTip {
    id: tip
    delay: Motion.scaled(500)
    timeout: -1
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    margins: 8
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    contentItem: Text {
        text: tip.text
        font: Typography.bodySmall
        color: Theme.inverseOnSurface
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        implicitHeight: 24
        radius: 4
        color: Theme.inverseSurface
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(100) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(75) } }
}
