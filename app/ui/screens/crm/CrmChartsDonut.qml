import QtQuick
import QtQuick.Layouts
import Quorval

// A donut of the CRM's charts with its legend beside it: per section a dot
// of its colour, its label, its count in bold and its share. Without a
// section, `emptyText` stands in the donut's place.
CrmChartsCard {
    id: card
    property var sections: []
    property string emptyText: ""

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Item {
            implicitWidth: donut.implicitWidth
            implicitHeight: donut.implicitHeight
            DonutChart {
                id: donut
                objectName: "donut"
                anchors.fill: parent
                visible: card.sections.length > 0
                sections: card.sections
            }
            Text {
                textFormat: Text.PlainText
                objectName: "donutEmpty"
                anchors.centerIn: parent
                visible: card.sections.length === 0
                text: card.emptyText
                horizontalAlignment: Text.AlignHCenter
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: card.sections
                RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "legend_" + modelData.key
                    Layout.fillWidth: true
                    spacing: 6
                    ChartLegendDot {
                        Layout.fillWidth: true
                        color: parent.modelData.color
                        text: parent.modelData.label
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "legendCount"
                        text: parent.modelData.count
                        font.family: Typography.bodySmall.family
                        font.pixelSize: Typography.bodySmall.pixelSize
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "legendShare"
                        text: parent.modelData.legendText
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
