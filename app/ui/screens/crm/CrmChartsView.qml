import QtQuick
import QtQuick.Layouts
import Quorval

// The CRM screen's charts: the indicators, the shares of statuses and of
// exchange kinds, the new contacts of the last six months and the contacts
// per category, from all of CrmProvider's contacts (CrmChartData). With no
// contact at all it shows only its empty state, even while a load runs.
Item {
    id: view
    objectName: "crmCharts"

    CrmChartData { id: charts }

    EmptyState {
        objectName: "chartsEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width, 420)
        visible: charts.isEmpty
        iconName: "bar_chart"
        title: "Aucune donnée"
        text: "Ajoutez des contacts pour voir vos statistiques CRM évoluer."
    }

    Flickable {
        id: flick
        objectName: "chartsFlick"
        anchors.fill: parent
        visible: !charts.isEmpty
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 88
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: charts.kpis
                    CrmChartsKpi { Layout.fillWidth: true; Layout.preferredWidth: 1 }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                CrmChartsDonut {
                    objectName: "statusDonut"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    title: "Répartition par statut"
                    sections: charts.statusSections
                }
                CrmChartsDonut {
                    objectName: "interactionDonut"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    title: "Types d'interactions"
                    sections: charts.interactionSections
                    emptyText: "Aucune interaction\nenregistrée"
                }
            }

            CrmChartsCard {
                objectName: "monthlyCard"
                Layout.fillWidth: true
                title: "Nouveaux contacts · 6 derniers mois"
                BarChart {
                    objectName: "monthlyChart"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 180
                    chart: charts.monthly
                    barWidth: 26
                    radius: 4
                    valueLabels: true
                    gridOpacity: 0.35
                    highlightedLabel: 5
                    trackColor: Theme.alpha(Theme.surfaceContainerHighest, 0.4)
                    barColors: [Theme.alpha(Theme.primary, 0.45), Theme.alpha(Theme.primary, 0.45),
                                Theme.alpha(Theme.primary, 0.45), Theme.alpha(Theme.primary, 0.45),
                                Theme.alpha(Theme.primary, 0.45), Theme.primary]
                }
            }

            CrmChartsCard {
                objectName: "categoryCard"
                Layout.fillWidth: true
                title: "Contacts par catégorie"
                BarChart {
                    objectName: "categoryChart"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 180
                    chart: charts.categories
                    barWidth: 32
                    radius: 4
                    valueLabels: true
                    gridOpacity: 0.35
                    trackColor: Theme.alpha(Theme.surfaceContainerHighest, 0.4)
                    barColors: charts.categoryColors
                }
            }
        }
    }
}
