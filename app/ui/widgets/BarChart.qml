import QtQuick
import QtQuick.Shapes
import Quorval

// Bars, or grouped bars: one group per label of `chart` (a chartData), one
// bar per series side by side in the colour of `colors` at its index,
// rising from 0 with rounded top corners. Pointing at or touching a bar
// shows its value's text in its colour above it (with `filledTip`, on a
// pill of the primary colour in the on-primary colour, semibold). A change
// of the data moves the bars over `duration` at a constant speed (or along
// `easingType`). Optional: `barColors` gives each position of a one-series
// chart its own colour; `trackColor` draws a bar behind each one up to the
// top of the scale; `valueLabels`, `valueLabelWidth`, `gridColor`,
// `gridOpacity` and `highlightedLabel` go to the grid.
Item {
    id: bars
    property var chart
    property var colors: []
    property real barWidth: 10
    property real barSpacing: 4
    property real radius: 3
    property int duration: Motion.scaled(150)
    property int easingType: Easing.Linear
    property bool filledTip: false
    property ColorRoles scheme: Theme
    property var barColors: []
    property color trackColor: "transparent"
    property alias valueLabels: frame.valueLabels
    property alias valueLabelWidth: frame.valueLabelWidth
    property alias gridColor: frame.gridColor
    property alias gridOpacity: frame.gridOpacity
    property alias highlightedLabel: frame.highlightedLabel
    // The bar pointed at: "series,index", or "".
    property string hovered: ""

    implicitHeight: 160
    implicitWidth: 320

    readonly property int seriesCount: chart ? chart.seriesCount : 0
    readonly property real groupWidth: seriesCount * barWidth + Math.max(0, seriesCount - 1) * barSpacing

    ChartGrid {
        id: frame
        anchors.fill: parent
        chart: bars.chart
        scheme: bars.scheme
    }

    // The tracks behind the bars, as high as the scale.
    Repeater {
        model: bars.trackColor.a > 0 ? frame.count : 0
        Rectangle {
            required property int index
            objectName: "barTrack" + index
            width: bars.groupWidth
            height: frame.plotHeight
            x: frame.centreOf(index) - width / 2
            y: 0
            radius: Math.min(bars.radius, width / 2)
            color: bars.trackColor
        }
    }

    // By count, so that the bars stay and move when the values change.
    Repeater {
        model: bars.seriesCount
        Item {
            id: seriesItem
            required property int index
            readonly property var series: bars.chart.series[index]
            readonly property int seriesIndex: index
            readonly property color colour: bars.colors[index] !== undefined ? bars.colors[index] : bars.scheme.primary
            anchors.fill: parent

            Repeater {
                model: frame.count
                Item {
                    id: bar
                    required property int index
                    readonly property string key: seriesItem.seriesIndex + "," + index
                    objectName: "bar" + seriesItem.seriesIndex + "_" + index
                    // 0 until shown, so that the bars rise when the chart appears.
                    property bool shown: false
                    property real value: shown ? (seriesItem.series.values[index] || 0) : 0
                    readonly property string valueText: seriesItem.series.valueTexts[index] || ""
                    readonly property color colour: bars.barColors[index] !== undefined ? bars.barColors[index] : seriesItem.colour
                    Component.onCompleted: shown = true
                    width: bars.barWidth
                    height: frame.heightOf(value)
                    x: frame.centreOf(index) - bars.groupWidth / 2 + seriesItem.seriesIndex * (bars.barWidth + bars.barSpacing)
                    y: frame.plotHeight - height
                    Behavior on value { NumberAnimation { duration: bars.duration; easing.type: bars.easingType } }

                    Shape {
                        id: barShape
                        anchors.fill: parent
                        visible: bar.height > 0
                        readonly property real r: Math.min(bars.radius, bar.width / 2, bar.height)
                        ShapePath {
                            strokeWidth: -1
                            strokeColor: "transparent"
                            fillColor: bar.colour
                            startX: 0; startY: bar.height
                            PathLine { x: 0; y: barShape.r }
                            PathArc { x: barShape.r; y: 0; radiusX: barShape.r; radiusY: barShape.r }
                            PathLine { x: bar.width - barShape.r; y: 0 }
                            PathArc { x: bar.width; y: barShape.r; radiusX: barShape.r; radiusY: barShape.r }
                            PathLine { x: bar.width; y: bar.height }
                        }
                    }
                    // A wider target than the bar itself.
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        width: bars.barWidth + bars.barSpacing
                        height: Math.max(bar.height, 16)
                        HoverHandler { onHoveredChanged: bars.hovered = hovered ? bar.key : (bars.hovered === bar.key ? "" : bars.hovered) }
                        TapHandler { onTapped: bars.hovered = bars.hovered === bar.key ? "" : bar.key }
                    }
                    Rectangle {
                        objectName: "barTip"
                        readonly property alias text: tipText.text
                        readonly property alias textColor: tipText.color
                        visible: bars.hovered === bar.key
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.top
                        anchors.bottomMargin: 4
                        width: tipText.implicitWidth + (bars.filledTip ? 12 : 0)
                        height: tipText.implicitHeight + (bars.filledTip ? 6 : 0)
                        radius: 6
                        color: bars.filledTip ? bars.scheme.primary : "transparent"
                        z: 2
                        Text {
                            id: tipText
                            anchors.centerIn: parent
                            text: bar.valueText
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Typography.labelMedium.family
                            font.pixelSize: Typography.labelMedium.pixelSize
                            font.weight: bars.filledTip ? Font.DemiBold : Font.Bold
                            color: bars.filledTip ? bars.scheme.onPrimary : bar.colour
                        }
                    }
                }
            }
        }
    }
}
