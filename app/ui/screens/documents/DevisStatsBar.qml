import QtQuick
import QtQuick.Layouts
import Quorval

// The band of amounts over the document list: what was cashed, what is
// awaited and what is late, and the pill of quotes awaiting an answer.
Card {
    id: band
    kind: "filled"
    padding: 12

    component Stat: ColumnLayout {
        property string label
        property double amount
        property color colour
        spacing: 2
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: Typography.labelMedium
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: parent.objectName + "Amount"
            text: Formats.moneyPlain(parent.amount)
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: 16
            font.weight: Font.Bold
            color: parent.colour
        }
    }

    RowLayout {
        width: parent.width
        spacing: 24
        Stat {
            objectName: "caFacture"
            label: "CA encaissé"
            amount: DevisProvider.caFacture
            colour: Theme.tertiary
        }
        Stat {
            objectName: "caEnAttente"
            label: "En attente"
            amount: DevisProvider.caEnAttente
            colour: Theme.primary
        }
        Stat {
            objectName: "caEnRetard"
            label: "En retard"
            amount: DevisProvider.caEnRetard
            colour: Theme.error
        }
        Item { Layout.fillWidth: true }
        Pill {
            objectName: "pendingQuotes"
            visible: DevisProvider.devisEnAttente > 0
            accent: true
            text: DevisProvider.devisEnAttente + " devis en attente"
        }
    }
}
