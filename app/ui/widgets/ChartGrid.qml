import QtQuick
import Quorval

// The frame the kit's charts share: horizontal grid lines at the chart's
// `gridValues` (1 pixel, outline variant at 40 %) over a plot area of
// `plotHeight`, and the category labels under it, one centred under each
// position. No frame, no vertical lines, no value axis.
Item {
    id: grid
    property var chart
    property real plotHeight: height - labelHeight
    property real labelHeight: 20
    property ColorRoles scheme: Theme
    readonly property int count: chart ? chart.labels.length : 0

    // The centre of position `i` across the width.
    function centreOf(i) { return count > 0 ? (i + 0.5) * width / count : 0 }
    // The height of `value` on the scale.
    function heightOf(value) {
        return chart && chart.axisMax > 0 ? Math.max(0, plotHeight * value / chart.axisMax) : 0
    }

    Repeater {
        model: grid.chart ? grid.chart.gridValues : []
        Rectangle {
            required property real modelData
            objectName: "gridLine"
            x: 0
            width: grid.width
            height: 1
            y: grid.plotHeight - grid.heightOf(modelData)
            color: Theme.alpha(grid.scheme.outlineVariant, 0.4)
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
            font: Typography.labelSmall
            color: grid.scheme.onSurfaceVariant
        }
    }
}
