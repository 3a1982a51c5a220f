import QtQuick
import QtQuick.Layouts
import Quorval

// The label of a section of the contact form ("Statut", "Catégorie" ...).
Text {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    Layout.topMargin: 6
    font: Typography.titleSmall
    color: Theme.onSurfaceVariant
}
