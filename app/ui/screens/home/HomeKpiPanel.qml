import QtQuick
import QtQuick.Layouts
import Quorval

// "Tableau de bord": the month's cashed revenue, the balance, the quotes
// awaiting an answer and the overdue invoices, in two rows of two. Only
// while the daemon is connected.
ColumnLayout {
    id: panel
    objectName: "kpiPanel"
    property HomeScreenState homeState
    readonly property var kpi: homeState.kpi
    visible: homeState.connected
    spacing: 8

    Text {
        text: "Tableau de bord"
        font: Typography.titleMedium
        color: Theme.onSurface
    }
    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 8
        rowSpacing: 8
        HomeInfoCard {
            objectName: "kpiMonth"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "trending_up"
            label: "CA ce mois"
            value: panel.kpi.monthRevenue
            subtitle: panel.kpi.monthLabel
            accent: "#43A047"
            largeValue: true
            tappable: true
            onTapped: Router.go("/devis")
        }
        HomeInfoCard {
            objectName: "kpiSolde"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "account_balance"
            label: "Trésorerie"
            value: panel.kpi.solde
            subtitle: panel.kpi.soldeSubtitle
            accent: panel.kpi.soldePositive ? Theme.primary : Theme.error
            largeValue: true
            tappable: true
            onTapped: Router.go("/tresorerie")
        }
        HomeInfoCard {
            objectName: "kpiDevis"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "hourglass_top"
            label: "Devis envoyés"
            value: panel.kpi.quotesSent
            subtitle: panel.kpi.quotesSubtitle
            accent: "#FB8C00"
            largeValue: true
            tappable: true
            onTapped: Router.go("/devis")
        }
        HomeInfoCard {
            objectName: "kpiRetard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            readonly property bool none: panel.kpi.overdueCount === 0
            iconName: none ? "check_circle" : "warning"
            label: "Factures en retard"
            value: panel.kpi.overdue
            subtitle: panel.kpi.overdueSubtitle
            accent: none ? "#43A047" : Theme.error
            largeValue: true
            tappable: true
            onTapped: Router.go("/devis")
        }
    }
}
