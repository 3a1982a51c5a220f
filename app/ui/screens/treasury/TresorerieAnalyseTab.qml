import QtQuick
import QtQuick.Layouts
import Quorval

// The treasury's "Analyse" tab: the incoming and outgoing totals of the
// last six months as grouped bars, and the shown month's breakdown by
// category. "Aucune donnée pour le moment." when the ledger is empty.
Item {
    id: tab
    property TresorerieAnalysis analysis
    readonly property color entreesColor: "#4CAF50"
    readonly property color sortiesColor: Theme.error

    Text {
        objectName: "noAnalysis"
        anchors.centerIn: parent
        visible: !tab.analysis.hasEntries
        text: "Aucune donnée pour le moment."
        font: Typography.bodyMedium
        color: Theme.onSurfaceVariant
    }

    Flickable {
        objectName: "analysisScroll"
        anchors.fill: parent
        visible: tab.analysis.hasEntries
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: cards.implicitHeight + 104

        ColumnLayout {
            id: cards
            width: Math.min(parent.width - 32, 720)
            x: (parent.width - width) / 2
            y: 16
            spacing: 16

            Card {
                objectName: "chartCard"
                Layout.fillWidth: true
                visible: tab.analysis.showsChart
                kind: "outlined"
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        Icon { name: "bar_chart"; size: 20; color: Theme.primary }
                        Text {
                            text: "Entrées vs Sorties · 6 mois"
                            font.family: Typography.titleSmall.family
                            font.pixelSize: Typography.titleSmall.pixelSize
                            font.bold: true
                            color: Theme.onSurface
                        }
                    }
                    RowLayout {
                        spacing: 16
                        ChartLegendDot { color: tab.entreesColor; text: "Entrées" }
                        ChartLegendDot { color: tab.sortiesColor; text: "Sorties" }
                    }
                    BarChart {
                        objectName: "sixMonthChart"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 160
                        chart: tab.analysis.chart
                        colors: [tab.entreesColor, tab.sortiesColor]
                    }
                }
            }

            Card {
                objectName: "breakdownCard"
                Layout.fillWidth: true
                visible: tab.analysis.showsBreakdown
                kind: "outlined"
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    RowLayout {
                        spacing: 8
                        Icon { name: "pie_chart"; size: 20; color: Theme.primary }
                        Text {
                            objectName: "breakdownTitle"
                            text: tab.analysis.breakdownTitle
                            textFormat: Text.PlainText
                            font.family: Typography.titleSmall.family
                            font.pixelSize: Typography.titleSmall.pixelSize
                            font.bold: true
                            color: Theme.onSurface
                        }
                    }
                    TresorerieCatSection {
                        objectName: "entreesSection"
                        Layout.fillWidth: true
                        visible: tab.analysis.entreesRows.length > 0
                        title: "Entrées"
                        color: tab.entreesColor
                        rows: tab.analysis.entreesRows
                        total: tab.analysis.entreesTotal
                    }
                    TresorerieCatSection {
                        objectName: "sortiesSection"
                        Layout.fillWidth: true
                        visible: tab.analysis.sortiesRows.length > 0
                        title: "Sorties"
                        color: tab.sortiesColor
                        rows: tab.analysis.sortiesRows
                        total: tab.analysis.sortiesTotal
                    }
                }
            }
        }
    }
}
