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
        id: homeState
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

            HomeHeader { Layout.fillWidth: true; homeState: homeState }
            HomeUpdateBanner { Layout.fillWidth: true; homeState: homeState }
            HomeObservationPanel { Layout.fillWidth: true; homeState: homeState }
            HomeStatusRow { Layout.fillWidth: true; homeState: homeState }
            HomeKpiPanel { Layout.fillWidth: true; homeState: homeState }
            HomeRevenueChart { Layout.fillWidth: true; homeState: homeState }
            HomeQuickActions { Layout.fillWidth: true; homeState: homeState }
            HomeTodayPanel { Layout.fillWidth: true; homeState: homeState }
            HomeRecentSessions { Layout.fillWidth: true; homeState: homeState }
            HomeRecentFiles { Layout.fillWidth: true; homeState: homeState }
        }
    }
}
