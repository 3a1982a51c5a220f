import QtQuick
import QtQuick.Layouts
import Quorval

// "CA encaissé · 6 derniers mois": the kit's bars of the paid invoices'
// totals per month, the current month in the primary colour and the others
// lighter, each over a background bar reaching the top of the scale; the
// scale's labels on the left in the compact form, the months' names under
// the bars, a tooltip of a bar's value on touch. Only while the daemon is
// connected and some month has cashed revenue.
Card {
    id: panel
    objectName: "chartPanel"
    property HomeScreenState homeState
    readonly property color pastMonth: Theme.alpha(Theme.primary, 0.45)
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
                textFormat: Text.PlainText
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.bold: true
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                text: "Factures payées"
                textFormat: Text.PlainText
                font: Typography.labelSmall
                color: Theme.onSurfaceVariant
            }
        }

        BarChart {
            objectName: "revenueChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 180
            chart: panel.homeState.chart
            valueLabels: true
            valueLabelWidth: 52
            gridColor: Theme.outline
            gridOpacity: 0.18
            barWidth: Math.min(28, (width - valueLabelWidth) / 6 * 0.6)
            radius: 4
            duration: Motion.scaled(400)
            easingType: Easing.InOutQuad
            trackColor: Theme.alpha(Theme.surfaceContainerHighest, 0.4)
            barColors: [panel.pastMonth, panel.pastMonth, panel.pastMonth, panel.pastMonth,
                        panel.pastMonth, Theme.primary]
            filledTip: true
        }
    }
}
