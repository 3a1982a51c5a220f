import QtQuick
import QtQuick.Shapes
import Quorval

// A circular progress indicator (48 pixels, 4-pixel stroke): an arc of
// `value` (0 to 1), or a turning arc that grows and shrinks when
// `indeterminate` (the default).
Item {
    id: root
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property real value: 0
    property bool indeterminate: true
    property color color: root.scheme.primary
    property real strokeWidth: 4
    property real sweep: indeterminate ? 90 : 360 * Math.max(0, Math.min(1, value))

    implicitWidth: 48
    implicitHeight: 48

    Shape {
        id: shape
        antialiasing: true
        anchors.fill: parent
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: (Math.min(root.width, root.height) - root.strokeWidth) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: root.sweep
            }
        }
        RotationAnimator on rotation {
            running: root.indeterminate && root.visible
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: Motion.scaled(1400)
        }
    }
    SequentialAnimation on sweep {
        running: root.indeterminate && root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 20; to: 270; duration: Motion.scaled(700); easing.type: Easing.InOutCubic }
        NumberAnimation { from: 270; to: 20; duration: Motion.scaled(700); easing.type: Easing.InOutCubic }
    }
}
