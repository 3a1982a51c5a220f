import QtQuick
import Quorval

// A 4-pixel progress bar in the primary colour on its track: `value`
// (0 to 1) when determinate, a sliding bar when `indeterminate`.
Item {
    id: bar
    property real value: 0
    property bool indeterminate: false
    property color color: Theme.primary
    property color trackColor: Theme.surfaceContainerHighest

    implicitWidth: 240
    implicitHeight: 4
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor
    }
    Rectangle {
        id: fill
        height: parent.height
        radius: height / 2
        color: bar.color
        x: 0
        width: bar.indeterminate ? bar.width * 0.4 : bar.width * Math.max(0, Math.min(1, bar.value))
        Behavior on width { enabled: !bar.indeterminate; NumberAnimation { duration: Motion.scaled(200) } }
    }
    SequentialAnimation {
        running: bar.indeterminate && bar.visible
        loops: Animation.Infinite
        NumberAnimation {
            target: fill; property: "x"
            from: -bar.width * 0.4; to: bar.width
            duration: Motion.scaled(1500); easing.type: Easing.InOutCubic
        }
    }
}
