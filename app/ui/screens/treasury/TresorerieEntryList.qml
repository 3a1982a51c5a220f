import QtQuick
import QtQuick.Layouts
import Quorval

// One list of the shown month's entries, in the ledger's order, or, when it
// has none, the wallet and "Aucun mouvement ce mois-ci" with a refresh.
Item {
    id: list
    property TresorerieEntryListModel entries
    property color positive
    property color negative
    signal refreshRequested()
    signal entryTapped(var entry)

    ColumnLayout {
        objectName: "emptyList"
        anchors.centerIn: parent
        visible: list.entries.count === 0
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "account_balance_wallet"
            filled: false
            size: 48
            color: Theme.onSurfaceVariant
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Aucun mouvement ce mois-ci"
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
        }
        TextButton {
            objectName: "emptyRefreshButton"
            Layout.alignment: Qt.AlignHCenter
            iconName: "refresh"
            text: "Actualiser"
            onClicked: list.refreshRequested()
        }
    }

    ListView {
        objectName: "entryListView"
        anchors.fill: parent
        visible: list.entries.count > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: list.entries
        header: Item { height: 4; width: 1 }
        // Room for the floating button under the last row.
        footer: Item { height: 88; width: 1 }
        delegate: TresorerieEntryTile {
            width: ListView.view.width
            positive: list.positive
            negative: list.negative
            showDivider: index < ListView.view.count - 1
            onTapped: list.entryTapped(entry)
        }
    }
}
