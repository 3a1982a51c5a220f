import QtQuick
import QtQuick.Shapes
import Quorval

// Lines: one per series of `chart` (a chartData) through its values at the
// positions of the labels, in the colour of `colors` at its index, with a
// dot at each value. A new data set draws in over `duration`.
Item {
    id: lines
    property var chart
    property var colors: []
    property real lineWidth: 2
    property int duration: Motion.scaled(300)
    property ColorRoles scheme: Theme
    // 0 to 1: how far the lines have risen to their values.
    property real reveal: 1

    implicitHeight: 160
    implicitWidth: 320

    onChartChanged: { reveal = 0; rise.restart() }
    NumberAnimation { id: rise; target: lines; property: "reveal"; to: 1; duration: lines.duration; easing.type: Easing.OutCubic }

    ChartGrid {
        id: frame
        anchors.fill: parent
        chart: lines.chart
        scheme: lines.scheme
    }

    Repeater {
        model: lines.chart ? lines.chart.series : []
        Item {
            id: seriesItem
            required property int index
            required property var modelData
            readonly property color colour: lines.colors[index] !== undefined ? lines.colors[index] : lines.scheme.primary
            readonly property var points: {
                const out = []
                const values = modelData.values
                for (let i = 0; i < values.length; ++i)
                    out.push(Qt.point(frame.centreOf(i), frame.plotHeight - frame.heightOf(values[i]) * lines.reveal))
                return out
            }
            anchors.fill: parent

            Shape {
                objectName: "line" + seriesItem.index
                anchors.fill: parent
                ShapePath {
                    strokeWidth: lines.lineWidth
                    strokeColor: seriesItem.colour
                    fillColor: "transparent"
                    joinStyle: ShapePath.RoundJoin
                    capStyle: ShapePath.RoundCap
                    PathPolyline { path: seriesItem.points }
                }
            }
            Repeater {
                model: seriesItem.points.length
                Rectangle {
                    required property int index
                    width: 6; height: 6; radius: 3
                    x: seriesItem.points[index].x - 3
                    y: seriesItem.points[index].y - 3
                    color: seriesItem.colour
                }
            }
        }
    }
}
