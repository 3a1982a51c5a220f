import QtQuick
import QtQuick.Layouts
import Quorval

// The daemon import's counts (CrmDaemonImport.finished): added, skipped as
// duplicates, the total now in the CRM, and the first warnings.
Dialog {
    id: dialog
    // {imported, skipped, totalInCrm, errors}
    property var counts: ({})
    readonly property var errors: counts.errors || []

    objectName: "importResultDialog"
    title: "✅ Import terminé"
    width: parent ? Math.min(440, parent.width - 24) : 440

    component ResultRow: RowLayout {
        property string iconName
        property string label
        property int value
        property color tint
        Layout.fillWidth: true
        spacing: 12
        Icon { name: iconName; size: 22; color: tint }
        Text {
            Layout.fillWidth: true
            text: label
            font: Typography.bodyLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "value"
            text: value
            font: Typography.titleMedium
            color: tint
        }
    }

    ResultRow {
        objectName: "importedRow"
        iconName: "person_add"; label: "Ajoutés"; value: dialog.counts.imported || 0; tint: "#388E3C"
    }
    ResultRow {
        objectName: "skippedRow"
        iconName: "block"; label: "Ignorés (doublons)"; value: dialog.counts.skipped || 0; tint: Theme.outline
    }
    ResultRow {
        objectName: "totalRow"
        iconName: "contacts"; label: "Total dans le CRM"; value: dialog.counts.totalInCrm || 0; tint: Theme.primary
    }

    Text {
        Layout.topMargin: 8
        visible: dialog.errors.length > 0
        text: "Avertissements :"
        font: Typography.titleSmall
        color: Theme.error
    }
    Flickable {
        Layout.fillWidth: true
        visible: dialog.errors.length > 0
        Layout.preferredHeight: Math.min(120, warnings.implicitHeight)
        contentWidth: width
        contentHeight: warnings.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ColumnLayout {
            id: warnings
            width: parent.width
            spacing: 2
            Repeater {
                model: dialog.errors
                Text {
                    objectName: "warning_" + index
                    required property int index
                    required property string modelData
                    Layout.fillWidth: true
                    text: "• " + modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "resultCloseButton"
            text: "Fermer"
            onClicked: dialog.close()
        }
    ]
}
