import QtQuick
import Quorval

// Shown full-window while the account state settles; it has no control.
Rectangle {
    id: screen
    objectName: "loadingScreen"
    color: Theme.surface

    readonly property color primary: Theme.primary
    readonly property int fadeInMs: Motion.scaled(600)
    readonly property int pulseMs: Motion.scaled(1600)

    Column {
        id: content
        objectName: "loadingContent"
        anchors.centerIn: parent
        spacing: 16
        opacity: 0

        NumberAnimation on opacity {
            from: 0; to: 1
            duration: screen.fadeInMs
            easing.type: Easing.OutCubic
        }

        Item {
            id: logoBox
            width: 100; height: 100
            anchors.horizontalCenter: parent.horizontalCenter

            Rectangle {
                id: glow
                objectName: "loadingGlow"
                anchors.centerIn: parent
                width: 132; height: 132; radius: 66
                color: screen.primary
                opacity: 0.25
            }
            PelumarLogo {
                id: logo
                objectName: "loadingLogo"
                anchors.centerIn: parent
                size: 100
                asynchronous: true // the content fades in from nothing
                // Read once the window's first frame is out: the first
                // picture that a run reads makes Qt load every
                // picture-format plugin, which that frame does not need.
                active: screen.Window.window?.firstFrameShown ?? true
            }

            SequentialAnimation {
                running: true
                loops: Animation.Infinite
                ParallelAnimation {
                    NumberAnimation { target: logo; property: "scale"; from: 0.93; to: 1.07; duration: screen.pulseMs; easing.type: Easing.InOutSine }
                    NumberAnimation { target: glow; property: "opacity"; from: 0.25; to: 0.65; duration: screen.pulseMs; easing.type: Easing.InOutSine }
                }
                ParallelAnimation {
                    NumberAnimation { target: logo; property: "scale"; from: 1.07; to: 0.93; duration: screen.pulseMs; easing.type: Easing.InOutSine }
                    NumberAnimation { target: glow; property: "opacity"; from: 0.65; to: 0.25; duration: screen.pulseMs; easing.type: Easing.InOutSine }
                }
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "QUORVAL"
            font.family: Typography.family
            font.bold: true
            font.pixelSize: 32
            font.letterSpacing: 8
            color: screen.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Agent autonome d'intelligence artificielle"
            font: Typography.bodyLarge
            color: Theme.onSurfaceVariant
        }
        LinearProgress {
            objectName: "loadingProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            indeterminate: true
        }
    }
}
