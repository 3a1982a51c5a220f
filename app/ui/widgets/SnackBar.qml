import QtQuick
import QtQuick.Templates as T
import Quorval

// A brief message at the bottom of the window, with an optional action.
// snackBar.show("Enregistré", "Annuler", 4000): the bar stays for the given
// duration (4 s by default), or until its action or close is used.
// snackBar.showTone("Enregistré", "success", 2000) ends an action in a tone:
// "success" (dark green) or "error" (the error colour); "" is the default.
// A duration of 0 keeps the bar until its action or its close button is used.
// snackBar.showBusy("Analyse…", 60000) puts a small progress indicator
// before the text (until the next message or close()).
T.Popup {
    id: bar
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string text: ""
    property string actionText: ""
    property int duration: 4000
    property string tone: ""
    property bool busy: false
    signal action()

    readonly property color _container: tone === "success" ? "#388E3C" : tone === "error" ? bar.scheme.error : bar.scheme.inverseSurface
    readonly property color _content: tone === "success" ? "white" : tone === "error" ? bar.scheme.onError : bar.scheme.inverseOnSurface

    function showTone(message, messageTone, durationMs) {
        show(message, "", durationMs)
        tone = messageTone
    }

    function showBusy(message, durationMs) {
        show(message, "", durationMs)
        busy = true
    }

    function show(message, actionLabel, durationMs) {
        busy = false
        text = message
        actionText = actionLabel !== undefined ? actionLabel : ""
        duration = durationMs !== undefined ? durationMs : 4000
        tone = ""
        if (duration > 0)
            timer.restart()
        else
            timer.stop()
        open()
    }

    parent: T.Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    // Above the shell's navigation bar while one is shown.
    y: parent ? parent.height - height - 16 - ShellInsets.bottom : 0
    width: parent ? Math.min(parent.width - 32, Math.max(344, implicitWidth)) : implicitWidth
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.NoAutoClose
    modal: false
    focus: false
    leftPadding: 16
    rightPadding: actionText !== "" || duration <= 0 ? 8 : 16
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
        CircularProgress {
            id: busyIndicator
            objectName: "snackBarProgress"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.busy
            width: 18
            height: 18
            color: bar._content
        }
        Item { width: 8; height: 1; visible: bar.busy }
        Text {
            objectName: "snackBarText"
            width: bar.availableWidth - (actionButton.visible ? actionButton.width + 4 : 0)
                   - (closeButton.visible ? closeButton.width + 4 : 0)
                   - (bar.busy ? busyIndicator.width + 16 : 0)
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 10
            bottomPadding: 10
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: bar._content
        }
        TextButton {
            id: actionButton
            objectName: "snackBarAction"
            scheme: bar.scheme
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.actionText !== ""
            text: bar.actionText
            contentColor: bar.tone === "" ? bar.scheme.inversePrimary : bar._content
            onClicked: { bar.action(); bar.close() }
        }
        IconButton {
            id: closeButton
            objectName: "snackBarClose"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.duration <= 0
            iconName: "close"
            toolTip: "Fermer"
            contentColor: bar._content
            onClicked: bar.close()
        }
    }
    background: Item {
        implicitHeight: 48
        Shadow { scheme: bar.scheme; anchors.fill: parent; radius: 4; level: 3 }
        Rectangle { anchors.fill: parent; radius: 4; color: bar._container }
    }
}
