import QtQuick
import Quorval

// The frame the kit's charts share: horizontal grid lines at the chart's
// `gridValues` (1 pixel, `gridColor` (outline variant) at `gridOpacity`)
// over a plot area of `plotHeight`, and the category labels under it, one
// centred under each position. No frame, no vertical lines; with
// `valueLabels` the chart's `axisTexts` stand on the left in small muted text
// (the top's excepted), in a gutter `valueLabelWidth` wide.
// `highlightedLabel` shows one category label in `highlightColor`, bold.
Item {
    id: grid
    property var chart
    property real plotHeight: height - labelHeight
    property real labelHeight: 20
    property real gridOpacity: 0.4
    property color gridColor: scheme.outlineVariant
    property real valueLabelWidth: 24
    property bool valueLabels: false
    property int highlightedLabel: -1
    property color highlightColor: scheme.primary
    property ColorRoles scheme: Theme
    readonly property int count: chart ? chart.labels.length : 0
    // The width the value labels take on the left.
    readonly property real leftGutter: valueLabels ? valueLabelWidth : 0
    readonly property real plotWidth: width - leftGutter

    // The centre of position `i` across the plot's width.
    function centreOf(i) { return count > 0 ? leftGutter + (i + 0.5) * plotWidth / count : 0 }
    // The height of `value` on the scale.
    function heightOf(value) {
        return chart && chart.axisMax > 0 ? Math.max(0, plotHeight * value / chart.axisMax) : 0
    }

    Repeater {
        model: grid.chart ? grid.chart.gridValues : []
        Rectangle {
            required property real modelData
            objectName: "gridLine"
            x: grid.leftGutter
            width: grid.plotWidth
            height: 1
            y: grid.plotHeight - grid.heightOf(modelData)
            color: Theme.alpha(grid.gridColor, grid.gridOpacity)
        }
    }

    Repeater {
        model: grid.valueLabels && grid.chart ? grid.chart.axisTexts : []
        Text {
            required property int index
            required property string modelData
            objectName: "valueLabel"
            x: 0
            width: grid.leftGutter - 6
            y: grid.plotHeight - grid.heightOf(grid.chart.gridValues[index]) - height / 2
            horizontalAlignment: Text.AlignRight
            text: modelData
            textFormat: Text.PlainText
            font: Typography.labelSmall
            color: grid.scheme.onSurfaceVariant
        }
    }

    Repeater {
        model: grid.chart ? grid.chart.labels : []
        Text {
            required property int index
            required property string modelData
            objectName: "axisLabel"
            y: grid.plotHeight + 4
            x: grid.centreOf(index) - width / 2
            text: modelData
            textFormat: Text.PlainText
            font.family: Typography.labelSmall.family
            font.pixelSize: Typography.labelSmall.pixelSize
            font.weight: index === grid.highlightedLabel ? Font.Bold : Typography.labelSmall.weight
            color: index === grid.highlightedLabel ? grid.highlightColor : grid.scheme.onSurfaceVariant
        }
    }
}
