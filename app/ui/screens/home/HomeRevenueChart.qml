import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorval

// "CA encaissé · 6 derniers mois": one bar per month of the paid invoices'
// totals, the current month in the primary colour and the others lighter,
// each over a background bar reaching the top of the scale; the scale's
// labels on the left in the compact form, the months' names under the
// bars, a tooltip of a bar's value on touch. Only while the daemon is
// connected and some month has cashed revenue.
Card {
    id: panel
    objectName: "chartPanel"
    property HomeScreenState homeState
    readonly property var chart: homeState.chart
    readonly property real scaleTop: homeState.chartTop
    readonly property int count: chart.labels.length
    // The bar touched, -1 for none.
    property int touched: -1
    // Outlined, so that the bars' tracks show on the card.
    kind: "outlined"
    visible: homeState.chartVisible

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: "bar_chart"; size: 20; color: Theme.primary }
            Text {
                Layout.fillWidth: true
                text: "CA encaissé · 6 derniers mois"
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.bold: true
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text { text: "Factures payées"; font: Typography.labelSmall; color: Theme.onSurfaceVariant }
        }

        Item {
            id: plotArea
            Layout.fillWidth: true
            implicitHeight: 180
            readonly property real axisWidth: 52
            readonly property real labelHeight: 20
            readonly property real plotWidth: width - axisWidth
            readonly property real plotHeight: height - labelHeight
            function yOf(v) { return panel.scaleTop > 0 ? plotHeight - plotHeight * Math.max(0, v) / panel.scaleTop : plotHeight }
            function centreOf(i) { return axisWidth + (i + 0.5) * plotWidth / Math.max(1, panel.count) }

            // Horizontal grid lines and the scale's labels.
            Repeater {
                model: panel.homeState.chartSteps
                Item {
                    required property real modelData
                    required property int index
                    Rectangle {
                        objectName: "chartGridLine"
                        x: plotArea.axisWidth
                        y: plotArea.yOf(modelData)
                        width: plotArea.plotWidth
                        height: 1
                        color: Theme.alpha(Theme.outline, 0.18)
                    }
                    Text {
                        objectName: "chartScaleLabel"
                        x: 0
                        width: plotArea.axisWidth - 6
                        y: plotArea.yOf(modelData) - height / 2
                        horizontalAlignment: Text.AlignRight
                        text: panel.homeState.chartStepTexts[index] || ""
                        font: Typography.labelSmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            Repeater {
                model: panel.count
                Item {
                    id: bar
                    required property int index
                    objectName: "chartBar" + index
                    readonly property real target: panel.chart.series.length > 0 ? (panel.chart.series[0].values[index] || 0) : 0
                    readonly property string valueText: panel.chart.series.length > 0 ? (panel.chart.series[0].valueTexts[index] || "") : ""
                    readonly property bool current: index === panel.count - 1
                    property bool shown: false
                    property real value: shown ? target : 0
                    Component.onCompleted: shown = true
                    Behavior on value { NumberAnimation { duration: Motion.scaled(400); easing.type: Easing.InOutQuad } }
                    width: Math.min(28, plotArea.plotWidth / Math.max(1, panel.count) * 0.6)
                    x: plotArea.centreOf(index) - width / 2
                    y: 0
                    height: plotArea.plotHeight

                    // The background bar up to the top of the scale.
                    Rectangle {
                        width: parent.width
                        height: parent.height
                        radius: 4
                        color: Theme.alpha(Theme.surfaceContainerHighest, 0.4)
                    }
                    Shape {
                        id: barShape
                        readonly property real h: Math.max(0, plotArea.plotHeight - plotArea.yOf(bar.value))
                        readonly property real r: Math.min(4, bar.width / 2, h)
                        width: bar.width
                        height: h
                        y: plotArea.plotHeight - h
                        visible: h > 0
                        ShapePath {
                            strokeWidth: -1
                            strokeColor: "transparent"
                            fillColor: bar.current ? Theme.primary : Theme.alpha(Theme.primary, 0.45)
                            startX: 0; startY: barShape.h
                            PathLine { x: 0; y: barShape.r }
                            PathArc { x: barShape.r; y: 0; radiusX: barShape.r; radiusY: barShape.r }
                            PathLine { x: bar.width - barShape.r; y: 0 }
                            PathArc { x: bar.width; y: barShape.r; radiusX: barShape.r; radiusY: barShape.r }
                            PathLine { x: bar.width; y: barShape.h }
                        }
                    }
                    TapHandler { onTapped: panel.touched = panel.touched === bar.index ? -1 : bar.index }
                    HoverHandler { onHoveredChanged: panel.touched = hovered ? bar.index : (panel.touched === bar.index ? -1 : panel.touched) }

                    Rectangle {
                        objectName: "chartTip"
                        visible: panel.touched === bar.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: barShape.y - height - 4
                        width: tipText.implicitWidth + 12
                        height: tipText.implicitHeight + 6
                        radius: 6
                        color: Theme.primary
                        z: 2
                        Text {
                            id: tipText
                            anchors.centerIn: parent
                            text: bar.valueText
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Typography.labelMedium.family
                            font.pixelSize: Typography.labelMedium.pixelSize
                            font.weight: Font.DemiBold
                            color: Theme.onPrimary
                        }
                    }
                }
            }

            // The months' names.
            Repeater {
                model: panel.chart.labels
                Text {
                    required property int index
                    required property string modelData
                    objectName: "chartMonthLabel"
                    y: plotArea.plotHeight + 4
                    x: plotArea.centreOf(index) - width / 2
                    text: modelData
                    font: Typography.labelSmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
