import QtQuick
import Quorval

// The link's state as a small dot: green and slowly pulsing (with a glow)
// while connected, steady in the error colour otherwise.
Item {
    id: dot
    property bool connected: false
    property real _alpha: 1
    implicitWidth: 10
    implicitHeight: 10

    readonly property color _green: "#4CAF50"

    SequentialAnimation on _alpha {
        loops: Animation.Infinite
        running: dot.visible
        NumberAnimation { from: 0.25; to: 1.0; duration: Motion.scaled(900); easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.25; duration: Motion.scaled(900); easing.type: Easing.InOutQuad }
    }

    Rectangle {
        objectName: "dotGlow"
        anchors.centerIn: parent
        width: parent.width + 9
        height: width
        radius: width / 2
        visible: dot.connected
        color: dot._green
        opacity: 0.55 * dot._alpha * 0.45
    }
    Rectangle {
        objectName: "dotCore"
        anchors.fill: parent
        radius: width / 2
        color: dot.connected ? dot._green : Theme.error
        opacity: dot.connected ? dot._alpha : 1
    }
}
