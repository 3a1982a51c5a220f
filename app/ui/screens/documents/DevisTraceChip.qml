import QtQuick
import QtQuick.Templates as T
import Quorval

// A link to a related document in the editor ("Créé depuis Devis …",
// "Facture liée : …"): a small tinted box with its icon, label and a
// chevron; a click opens that document.
T.AbstractButton {
    id: chip
    property string iconName: ""

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 20
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon { anchors.verticalCenter: parent.verticalCenter; name: chip.iconName; filled: false; size: 16; color: Theme.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font: Typography.labelLarge
                color: Theme.primary
            }
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 16; color: Theme.primary }
        }
    }
    background: Rectangle {
        radius: 8
        color: Theme.alpha(Theme.primary, 0.1)
        StateLayer { control: chip; tint: Theme.primary }
        FocusRing { control: chip }
    }
}
