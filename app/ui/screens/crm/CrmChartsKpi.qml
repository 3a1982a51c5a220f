import QtQuick
import QtQuick.Layouts
import Quorval

// One indicator of the CRM's charts: its icon on a square of its colour at
// 12 %, the value large and bold in its colour, the label under it.
Card {
    id: kpi
    required property var modelData
    objectName: "kpi_" + modelData.key

    kind: "outlined"
    padding: 12

    ColumnLayout {
        width: kpi.availableWidth
        spacing: 6
        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 8
            color: Theme.alpha(kpi.modelData.color, 0.12)
            Icon {
                anchors.centerIn: parent
                name: kpi.modelData.icon
                size: 18
                color: kpi.modelData.color
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "kpiValue"
            Layout.fillWidth: true
            text: kpi.modelData.value
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 22
            font.bold: true
            color: kpi.modelData.color
        }
        Text {
            textFormat: Text.PlainText
            objectName: "kpiLabel"
            Layout.fillWidth: true
            text: kpi.modelData.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
