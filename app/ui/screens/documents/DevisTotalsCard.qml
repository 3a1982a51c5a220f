import QtQuick
import QtQuick.Layouts
import Quorval

// The live totals of the document editor: before tax, tax, a rule, and the
// total with tax, larger and bold.
Rectangle {
    id: totals
    property double totalHt: 0
    property double totalTva: 0
    property double totalTtc: 0

    component TotRow: RowLayout {
        property string label
        property double value
        property bool bold: false
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: parent.label
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: parent.bold ? 18 : 14
            font.weight: parent.bold ? Font.Bold : Font.Normal
            color: Theme.onPrimaryContainer
        }
        Text {
            objectName: parent.objectName + "Value"
            text: Formats.moneyPlain(parent.value)
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: parent.bold ? 18 : 14
            font.weight: parent.bold ? Font.Bold : Font.Medium
            color: Theme.onPrimaryContainer
        }
    }

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.primaryContainer

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        TotRow { objectName: "totalHt"; label: "Total HT"; value: totals.totalHt }
        TotRow { objectName: "totalTva"; label: "TVA"; value: totals.totalTva }
        Divider { Layout.fillWidth: true; color: Theme.alpha(Theme.onPrimaryContainer, 0.2) }
        TotRow { objectName: "totalTtc"; label: "Total TTC"; value: totals.totalTtc; bold: true }
    }
}
