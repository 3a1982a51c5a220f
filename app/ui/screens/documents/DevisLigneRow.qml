import QtQuick
import QtQuick.Layouts
import Quorval

// One line of the document editor, bound to its row of the form's lines:
// the designation (with a delete button while the form has several lines),
// then quantity, unit, unit price, VAT rate and discount. A number field
// that holds no number says so under itself.
Rectangle {
    id: row
    required property int index
    required property string ligneId
    required property string designation
    required property string quantite
    required property string prixUnitaireHt
    required property string remisePct
    required property bool quantiteValid
    required property bool prixValid
    required property bool remiseValid
    required property var unitChoices
    required property int unitIndex
    required property var rateChoices
    required property int rateIndex
    property DevisFormLines lines
    property bool removable: false
    property bool editable: true
    signal removeRequested()

    readonly property string invalid: "Nombre invalide"

    objectName: "ligne" + index
    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            OutlinedTextField {
                objectName: "designationField"
                Layout.fillWidth: true
                placeholderText: "Désignation"
                readOnly: !row.editable
                text: row.designation
                onTextChanged: if (row.lines) row.lines.setDesignation(row.index, text)
            }
            IconButton {
                objectName: "removeLigneButton"
                visible: row.removable && row.editable
                iconName: "delete"
                toolTip: "Supprimer la ligne"
                contentColor: Theme.error
                onClicked: row.removeRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            OutlinedTextField {
                objectName: "quantiteField"
                Layout.preferredWidth: 90
                Layout.alignment: Qt.AlignTop
                label: "Qté"
                readOnly: !row.editable
                field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: row.quantiteValid ? "" : row.invalid
                text: row.quantite
                onTextChanged: if (row.lines) row.lines.setQuantite(row.index, text)
            }
            Dropdown {
                objectName: "uniteChoice"
                label: "Unité"
                Layout.preferredWidth: 130
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignTop
                readOnly: !row.editable
                model: row.unitChoices
                currentIndex: row.unitIndex
                onActivated: choice => row.lines.setUnitIndex(row.index, choice)
            }
            OutlinedTextField {
                objectName: "prixField"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                label: "PU HT (€)"
                readOnly: !row.editable
                field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: row.prixValid ? "" : row.invalid
                text: row.prixUnitaireHt
                onTextChanged: if (row.lines) row.lines.setPrixUnitaireHt(row.index, text)
            }
            Dropdown {
                objectName: "tvaChoice"
                label: "TVA %"
                Layout.preferredWidth: 110
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignTop
                readOnly: !row.editable
                model: row.rateChoices
                currentIndex: row.rateIndex
                onActivated: choice => row.lines.setRateIndex(row.index, choice)
            }
            OutlinedTextField {
                objectName: "remiseField"
                Layout.preferredWidth: 100
                Layout.alignment: Qt.AlignTop
                label: "Remise %"
                readOnly: !row.editable
                field.inputMethodHints: Qt.ImhFormattedNumbersOnly
                errorText: row.remiseValid ? "" : row.invalid
                text: row.remisePct
                onTextChanged: if (row.lines) row.lines.setRemisePct(row.index, text)
            }
        }
    }
}
