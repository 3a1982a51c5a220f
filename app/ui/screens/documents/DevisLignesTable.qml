import QtQuick
import QtQuick.Layouts
import Quorval

// The read-only table of a document's lines (the document preview shows
// it): "Désignation" takes the free width; quantity, unit, unit price, rate
// and line total before tax are as wide as their content. Rules above and
// under the table, thin ones between rows.
ColumnLayout {
    id: table
    property var document: null
    readonly property var lignes: document ? document.lignes : []
    readonly property var headers: ["Désignation", "Qté", "Unité", "PU HT", "TVA", "Total HT"]

    function cellText(ligne, column) {
        switch (column) {
        case 0: return ligne.designation
        case 1: return Formats.quantity(ligne.quantite)
        case 2: return ligne.uniteLabel
        case 3: return Formats.moneyPlain(ligne.prixUnitaireHt)
        case 4: return Formats.rate(ligne.tauxTva)
        default: return Formats.moneyPlain(ligne.montantHt)
        }
    }
    // The widest text of a column, its header included, and 16 before it
    // (the gap from the column on its left); the last one also has its
    // right padding.
    function columnWidth(column) {
        let widest = bold.advanceWidth(headers[column])
        for (const ligne of lignes)
            widest = Math.max(widest, regular.advanceWidth(cellText(ligne, column)))
        return Math.ceil(widest) + 16 + (column === 5 ? 8 : 0)
    }
    readonly property var widths: [0, 1, 2, 3, 4, 5].map(c => c === 0 ? 0 : columnWidth(c))

    FontMetrics { id: regular; font.family: Typography.family; font.pixelSize: 13 }
    FontMetrics { id: bold; font.family: Typography.family; font.pixelSize: 13; font.weight: Font.Bold }

    component TableRow: RowLayout {
        id: row
        property var texts: []
        property bool header: false
        Layout.fillWidth: true
        spacing: 0
        Repeater {
            model: 6
            Text {
                required property int index
                Layout.fillWidth: index === 0
                Layout.preferredWidth: index === 0 ? -1 : table.widths[index]
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                leftPadding: index === 0 ? 8 : 0
                rightPadding: index === 5 ? 8 : 0
                horizontalAlignment: index === 0 ? Text.AlignLeft : index === 2 ? Text.AlignHCenter : Text.AlignRight
                wrapMode: index === 0 ? Text.Wrap : Text.NoWrap
                text: row.texts[index] !== undefined ? row.texts[index] : ""
                textFormat: Text.PlainText
                font: row.header ? bold.font : regular.font
                color: Theme.onSurface
            }
        }
    }

    spacing: 0
    Divider { Layout.fillWidth: true; color: Theme.outline }
    TableRow { objectName: "lignesHeader"; header: true; texts: table.headers }
    Repeater {
        model: table.lignes
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Divider { Layout.fillWidth: true }
            TableRow {
                objectName: "lignesRow" + parent.index
                texts: [0, 1, 2, 3, 4, 5].map(c => table.cellText(parent.modelData, c))
            }
        }
    }
    Divider { Layout.fillWidth: true; color: Theme.outline }
}
