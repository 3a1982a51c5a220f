import QtQuick
import QtQuick.Layouts
import Quorval

// The business procedures the assistant applies: how many, in how many
// categories, or an example while there is none; both buttons open
// "/procedures".
Card {
    id: card
    required property SettingsScreenState screenState
    objectName: "proceduresCard"
    Layout.fillWidth: true

    readonly property int count: ProceduresProvider.totalCount
    readonly property var categories: ProceduresProvider.categories
    readonly property bool loading: ProceduresProvider.isLoading
    readonly property bool empty: count === 0 && !loading

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 9
                color: Theme.tertiaryContainer
                Icon { anchors.centerIn: parent; name: "psychology"; size: 20; color: Theme.onTertiaryContainer }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 8
                    Text {
                        text: "Procédures métier"
                        font.family: Typography.family
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Pill {
                        objectName: "proceduresBadge"
                        visible: !card.empty && !card.loading
                        accent: true
                        text: String(card.count)
                    }
                }
                Text {
                    objectName: "proceduresLine"
                    textFormat: Text.PlainText
                    text: card.loading ? "Chargement…"
                        : card.empty ? "Aucune procédure enregistrée"
                        : card.screenState.categoryCountLabel(card.categories.length)
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: note.implicitHeight + 20
            radius: 10
            color: Theme.alpha(Theme.primaryContainer, 0.5)
            Text {
                id: note
                objectName: "proceduresNote"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                textFormat: Text.PlainText
                text: card.empty
                      ? "💡 Les procédures enseignent à QUORVAL vos façons de travailler. Il les applique automatiquement quand vous lui demandez une tâche similaire, sans tout ré-expliquer à chaque fois."
                      : "💡 QUORVAL connaît vos méthodes de travail et les applique automatiquement dans vos demandes."
                font: Typography.bodySmall
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
        }

        Rectangle {
            objectName: "procedureExample"
            visible: card.empty
            Layout.fillWidth: true
            implicitHeight: example.implicitHeight + 24
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Theme.outlineVariant
            ColumnLayout {
                id: example
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                spacing: 6
                RowLayout {
                    spacing: 6
                    Icon { name: "lightbulb"; size: 16; color: Theme.tertiary }
                    Text { text: "Exemple de procédure"; font: Typography.labelMedium; color: Theme.onSurfaceVariant }
                }
                Text {
                    text: "📋 Devis client"
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    text: "Quand tu génères un devis, commence toujours par la date du jour, inclus notre RIB en pied de page, et utilise des montants HT + TVA 20 %."
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.italic: true
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        Flow {
            objectName: "categoryChips"
            Layout.fillWidth: true
            visible: card.categories.length > 0
            spacing: 6
            Repeater {
                model: card.categories
                Pill { required property string modelData; text: modelData }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            OutlinedButton {
                objectName: "newProcedureButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Nouvelle"
                iconName: "add"
                onClicked: Router.push("/procedures")
            }
            TonalButton {
                objectName: "manageProceduresButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: card.empty ? "Créer la première →" : "Gérer →"
                onClicked: Router.push("/procedures")
            }
        }
    }
}
