import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/" (the shell's first tab): one scrolling column of panels —
// the greeting, the update notice, the observations, the state of the link,
// the browser and the files, the indicators and the chart of cashed
// revenue, the quick actions, today's follow-ups and tasks, the recent
// sessions and files. It keeps no state: every panel follows its holders
// through HomeScreenState, and a panel with nothing to show takes no room.
Rectangle {
    id: screen
    objectName: "homeScreen"
    color: Theme.surface

    HomeScreenState {
        id: dashboard
        objectName: "homeState"
    }

    Flickable {
        id: page
        objectName: "homePage"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: page.width - 32
            spacing: 16

            HomeHeader { Layout.fillWidth: true; homeState: dashboard }
            HomeUpdateBanner { Layout.fillWidth: true; homeState: dashboard }
            HomeObservationPanel { Layout.fillWidth: true; homeState: dashboard }
            HomeStatusRow { Layout.fillWidth: true; homeState: dashboard }
            HomeKpiPanel { Layout.fillWidth: true; homeState: dashboard }
            HomeRevenueChart { Layout.fillWidth: true; homeState: dashboard }
            HomeQuickActions { Layout.fillWidth: true; homeState: dashboard }
            HomeTodayPanel { Layout.fillWidth: true; homeState: dashboard }
            HomeRecentSessions { Layout.fillWidth: true; homeState: dashboard }
            HomeRecentFiles { Layout.fillWidth: true; homeState: dashboard }
        }
    }
}
