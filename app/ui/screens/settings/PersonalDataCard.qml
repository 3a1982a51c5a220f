import QtQuick
import QtQuick.Layouts
import Quorval

// "Mes données": the archive of all the user's data, and the deletion of
// the account after a typed confirmation.
Card {
    id: card
    required property PersonalData personalData
    signal confirmationRequested()
    objectName: "personalDataCard"
    Layout.fillWidth: true
    padding: 4

    ColumnLayout {
        width: parent.width
        spacing: 0

        SettingsEntry {
            objectName: "exportEntry"
            text: "Exporter mes données"
            subtitle: "Archive ZIP complète : devis, factures, CRM, trésorerie, coffre…"
            iconName: "download"
            enabled: !card.personalData.exporting
            busy: card.personalData.exporting
            onClicked: card.personalData.exportData()
        }
        Divider { Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16 }
        ListTile {
            id: deleteEntry
            objectName: "deleteAccountEntry"
            Layout.fillWidth: true
            leftPadding: 8
            rightPadding: 8
            enabled: !card.personalData.deleting
            contentItem: RowLayout {
                spacing: 16
                Icon { name: "delete_forever"; filled: false; size: 24; color: Theme.error }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        Layout.fillWidth: true
                        text: "Supprimer mon compte"
                        font.family: Typography.family
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.error
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Efface définitivement toutes vos données (RGPD)"
                        font: Typography.bodyMedium
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                CircularProgress {
                    visible: card.personalData.deleting
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    strokeWidth: 2
                }
                Icon { visible: !card.personalData.deleting; name: "chevron_right"; size: 20; color: Theme.error }
            }
            onClicked: card.personalData.requestDeletion()
        }
    }
}
