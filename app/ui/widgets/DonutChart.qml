import QtQuick
import QtQuick.Shapes
import Quorval

// A donut: one section per element of `sections` ({count, color,
// percentText}), clockwise from the top, each as large as its count, with
// `gap` pixels between sections and a hole of `holeRadius`. Pointing at a
// section, pressing or dragging on it highlights it (`touchedIndex`): it
// stands out to `highlightRadius` and carries its percentage in white
// bold; leaving, releasing or ending the drag puts it back (-1). The
// sections sweep in when the donut is shown and resize over `duration`.
Item {
    id: donut
    property var sections: []
    property real holeRadius: 38
    property real radius: 50
    property real highlightRadius: 58
    property real gap: 2
    property int duration: Motion.scaled(150)
    property int touchedIndex: -1

    implicitWidth: 2 * highlightRadius + 4
    implicitHeight: implicitWidth

    readonly property real total: {
        let t = 0
        for (let i = 0; i < sections.length; ++i)
            t += sections[i].count
        return t
    }
    // 0 until shown, so that the sections sweep in.
    property real sweep: 0
    Component.onCompleted: sweep = 1
    Behavior on sweep { NumberAnimation { duration: Motion.scaled(600); easing.type: Easing.OutCubic } }

    onSectionsChanged: if (touchedIndex >= sections.length) touchedIndex = -1

    // The start of section `i` in degrees clockwise from the top.
    function startOf(i) {
        let before = 0
        for (let k = 0; k < i; ++k)
            before += sections[k].count
        return total > 0 ? 360 * before / total : 0
    }
    // The section under a point of the donut, or -1.
    function sectionAt(x, y) {
        const dx = x - width / 2
        const dy = y - height / 2
        const distance = Math.sqrt(dx * dx + dy * dy)
        if (distance < holeRadius || distance > highlightRadius || total <= 0)
            return -1
        let angle = Math.atan2(dx, -dy) * 180 / Math.PI
        if (angle < 0)
            angle += 360
        for (let i = sections.length - 1; i >= 0; --i) {
            if (angle >= startOf(i))
                return i
        }
        return -1
    }

    Repeater {
        model: donut.sections.length
        Item {
            id: section
            required property int index
            objectName: "donutSection" + index
            anchors.fill: parent
            readonly property var entry: donut.sections[index] || ({ count: 0, color: "transparent", percentText: "" })
            readonly property bool highlighted: donut.touchedIndex === index
            property real outer: highlighted ? donut.highlightRadius : donut.radius
            Behavior on outer { NumberAnimation { duration: donut.duration } }
            readonly property real middle: (donut.holeRadius + outer) / 2
            readonly property real startAngle: donut.startOf(index) * donut.sweep
            readonly property real span: donut.total > 0 ? 360 * entry.count / donut.total * donut.sweep : 0
            // The gap as an angle at the middle of the ring (none for a lone section).
            readonly property real gapAngle: donut.sections.length > 1 ? donut.gap / middle * 180 / Math.PI : 0

            Shape {
                anchors.fill: parent
                visible: section.span > section.gapAngle
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: section.entry.color
                    strokeWidth: section.outer - donut.holeRadius
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: donut.width / 2
                        centerY: donut.height / 2
                        radiusX: section.middle
                        radiusY: section.middle
                        startAngle: section.startAngle - 90 + section.gapAngle / 2
                        sweepAngle: Math.min(359.99, Math.max(0, section.span - section.gapAngle))
                    }
                }
            }
            Text {
                objectName: "donutPercent"
                visible: section.highlighted
                readonly property real mid: (section.startAngle + section.span / 2 - 90) * Math.PI / 180
                x: donut.width / 2 + section.middle * Math.cos(mid) - width / 2
                y: donut.height / 2 + section.middle * Math.sin(mid) - height / 2
                text: section.entry.percentText
                textFormat: Text.PlainText
                font.family: Typography.labelSmall.family
                font.pixelSize: Typography.labelSmall.pixelSize
                font.bold: true
                color: "white"
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: mouse => donut.touchedIndex = donut.sectionAt(mouse.x, mouse.y)
        onPressed: mouse => donut.touchedIndex = donut.sectionAt(mouse.x, mouse.y)
        onReleased: donut.touchedIndex = -1
        onCanceled: donut.touchedIndex = -1
        onExited: donut.touchedIndex = -1
    }
}
