import QtQuick
import QtQuick.Layouts
import Quorval

// The product, its version, the user guide (in the browser) and the legal
// notice.
Card {
    id: card
    required property SettingsScreenState screenState
    objectName: "aboutCard"
    Layout.fillWidth: true
    padding: 4

    ColumnLayout {
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.margins: 12
            spacing: 14
            PelumarLogo { size: 48 }
            ColumnLayout {
                spacing: 2
                Text {
                    text: "QUORVAL"
                    font.family: Typography.family
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    font.letterSpacing: 2
                    color: Theme.onSurface
                }
                Text {
                    objectName: "versionText"
                    text: "Version 0.4.0"
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }
        SettingsEntry {
            objectName: "guideEntry"
            text: "Guide d'utilisation"
            subtitle: "Premiers pas, mémoire métier, catalogue, automatisations…"
            iconName: "menu_book"
            showChevron: false
            trailing: Component { Icon { name: "open_in_new"; size: 20; color: Theme.onSurfaceVariant } }
            onClicked: card.screenState.openGuide()
        }
        SettingsEntry {
            objectName: "legalEntry"
            text: "Mentions légales"
            subtitle: "CGU, confidentialité, propriété intellectuelle"
            iconName: "balance"
            onClicked: Router.push("/legal")
        }
    }
}
