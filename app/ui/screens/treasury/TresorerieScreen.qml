import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/tresorerie": the cash-flow ledger of TresorerieProvider, one
// month at a time. The daemon's global balance, the month with its totals,
// the month's entries in three tabs (all, incoming, outgoing) and the
// analysis tab; a tap on an entry opens its dialog, "Ajouter" a new one;
// the download button exports the month as CSV. Each opening starts on the
// current month and reloads the ledger after the first frame.
Rectangle {
    id: screen
    objectName: "tresorerieScreen"
    color: Theme.surface

    readonly property color positive: "#43A047"
    readonly property color negative: Theme.error

    TresorerieScreenState {
        id: screenState
        objectName: "screenState"
        onSnackRequested: (text, tone, actionText, durationMs) => {
            if (actionText !== "")
                snack.show(text, actionText, durationMs)
            else
                snack.showTone(text, tone, durationMs)
        }
    }

    Component.onCompleted: Qt.callLater(() => screenState.refresh())

    function _openDialog(entry) {
        dialogComponent.createObject(screen, entry === undefined ? {} : { entry: entry }).open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Trésorerie"
            showBack: Router.pages.count > 1
            onBack: Router.pop()
            actions: [
                IconButton {
                    objectName: "exportButton"
                    iconName: "download"
                    toolTip: "Exporter CSV"
                    onClicked: screenState.exportCsv()
                },
                IconButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    toolTip: "Actualiser"
                    onClicked: screenState.refresh()
                }
            ]
        }

        TabBar {
            id: tabs
            objectName: "tresorerieTabs"
            Layout.fillWidth: true
            model: ["Tout (" + screenState.allEntries.count + ")", "Entrées (" + screenState.entrees.count + ")",
                    "Sorties (" + screenState.sorties.count + ")", "Analyse"]
            icons: ["", "", "", "bar_chart"]
        }

        // The daemon's balance of the whole ledger.
        Rectangle {
            objectName: "soldeCard"
            Layout.fillWidth: true
            implicitHeight: soldeColumn.implicitHeight + 28
            color: Theme.surfaceContainerLow
            ColumnLayout {
                id: soldeColumn
                anchors.centerIn: parent
                spacing: 2
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Solde global"
                    font: Typography.labelMedium
                    color: Theme.onSurfaceVariant
                }
                Text {
                    objectName: "soldeValue"
                    Layout.alignment: Qt.AlignHCenter
                    text: screenState.soldeText
                    textFormat: Text.PlainText
                    font.family: Typography.headlineSmall.family
                    font.pixelSize: 28
                    font.bold: true
                    color: screenState.soldeNegative ? screen.negative : screen.positive
                }
            }
        }

        TresorerieMonthBar {
            Layout.fillWidth: true
            ledger: screenState
            positive: screen.positive
            negative: screen.negative
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: screenState.isLoading
            }

            TresorerieEntryList {
                objectName: "entryList0"
                anchors.fill: parent
                visible: !screenState.isLoading && tabs.currentIndex === 0
                entries: screenState.allEntries
                positive: screen.positive
                negative: screen.negative
                onRefreshRequested: screenState.refresh()
                onEntryTapped: entry => screen._openDialog(entry)
            }
            TresorerieEntryList {
                objectName: "entryList1"
                anchors.fill: parent
                visible: !screenState.isLoading && tabs.currentIndex === 1
                entries: screenState.entrees
                positive: screen.positive
                negative: screen.negative
                onRefreshRequested: screenState.refresh()
                onEntryTapped: entry => screen._openDialog(entry)
            }
            TresorerieEntryList {
                objectName: "entryList2"
                anchors.fill: parent
                visible: !screenState.isLoading && tabs.currentIndex === 2
                entries: screenState.sorties
                positive: screen.positive
                negative: screen.negative
                onRefreshRequested: screenState.refresh()
                onEntryTapped: entry => screen._openDialog(entry)
            }

            TresorerieAnalyseTab {
                objectName: "analyseTab"
                anchors.fill: parent
                visible: !screenState.isLoading && tabs.currentIndex === 3
                analysis: screenState.analysis
            }
        }
    }

    FloatingActionButton {
        objectName: "addButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Ajouter"
        onClicked: screen._openDialog()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    Component {
        id: dialogComponent
        TresorerieEntryDialog {
            onClosed: destroy()
        }
    }
}
