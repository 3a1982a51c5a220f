import QtQuick
import QtQuick.Layouts
import Quorval

// The treasury's month band: the chevrons around the month's name (never
// past the current month) and the month's incoming, outgoing and balance
// figures, over a bottom rule.
Rectangle {
    id: bar
    property TresorerieScreenState ledger
    property color positive
    property color negative

    implicitHeight: column.implicitHeight + 16
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            IconButton {
                objectName: "previousMonthButton"
                iconName: "chevron_left"
                toolTip: "Mois précédent"
                onClicked: bar.ledger.prevMonth()
            }
            Text {
                objectName: "monthLabel"
                Layout.preferredWidth: 160
                horizontalAlignment: Text.AlignHCenter
                text: bar.ledger.monthLabel
                textFormat: Text.PlainText
                font: Typography.titleMedium
                color: Theme.onSurface
            }
            IconButton {
                objectName: "nextMonthButton"
                iconName: "chevron_right"
                toolTip: "Mois suivant"
                enabled: !bar.ledger.isCurrentMonth
                onClicked: bar.ledger.nextMonth()
            }
        }

        // The month's three figures, spread evenly.
        Item {
            id: pills
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 36
            Repeater {
                model: [
                    { name: "entreesPill", label: "Entrées", value: bar.ledger.entreesText, negative: false },
                    { name: "sortiesPill", label: "Sorties", value: bar.ledger.sortiesText, negative: true },
                    { name: "soldeMoisPill", label: "Solde mois", value: bar.ledger.soldeMoisText,
                      negative: bar.ledger.soldeMoisNegative }
                ]
                Column {
                    required property int index
                    required property var modelData
                    x: index * pills.width / 3
                    width: pills.width / 3
                    spacing: 2
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Typography.labelSmall
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        objectName: modelData.name
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.family: Typography.titleSmall.family
                        font.pixelSize: Typography.titleSmall.pixelSize
                        font.bold: true
                        color: modelData.negative ? bar.negative : bar.positive
                    }
                }
            }
        }
    }

    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
