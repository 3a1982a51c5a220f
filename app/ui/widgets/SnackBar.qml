import QtQuick
import QtQuick.Templates as T
import Quorval

// A brief message at the bottom of the window, with an optional action.
// snackBar.show("Enregistré", "Annuler", 4000): the bar stays for the given
// duration (4 s by default), or until its action or close is used.
// `containerColor` and `textColor` tint it where a message asks for a colour (a success in
// green); show() keeps it, so set it before each show.
T.Popup {
    id: bar
    property string text: ""
    property string actionText: ""
    property int duration: 4000
    property color containerColor: Theme.inverseSurface
    property color textColor: Theme.inverseOnSurface
    signal action()

    function show(message, actionLabel, durationMs) {
        text = message
        actionText = actionLabel !== undefined ? actionLabel : ""
        duration = durationMs !== undefined ? durationMs : 4000
        timer.restart()
        open()
    }

    parent: T.Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 16 : 0
    width: parent ? Math.min(parent.width - 32, Math.max(344, implicitWidth)) : implicitWidth
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.NoAutoClose
    modal: false
    focus: false
    leftPadding: 16
    rightPadding: actionText !== "" ? 8 : 16
    topPadding: 4
    bottomPadding: 4

    Timer {
        id: timer
        interval: Motion.scaled(bar.duration)
        onTriggered: bar.close()
    }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(150) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(75) } }

    contentItem: Row {
        spacing: 4
        Text {
            objectName: "snackBarText"
            width: bar.availableWidth - (actionButton.visible ? actionButton.width + 4 : 0)
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 10
            bottomPadding: 10
            text: bar.text
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: bar.textColor
        }
        TextButton {
            id: actionButton
            objectName: "snackBarAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.actionText !== ""
            text: bar.actionText
            contentColor: Theme.inversePrimary
            onClicked: { bar.action(); bar.close() }
        }
    }
    background: Item {
        implicitHeight: 48
        Shadow { anchors.fill: parent; radius: 4; level: 3 }
        Rectangle { anchors.fill: parent; radius: 4; color: bar.containerColor }
    }
}
