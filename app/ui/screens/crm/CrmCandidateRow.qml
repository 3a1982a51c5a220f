import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// One candidate of the import preview (a row of CrmImportCandidateModel):
// its tick, a round badge with its initial (tertiary colours for a
// duplicate), its name with a "doublon" badge, and the e-mail, company and
// repeated contact under it. Tapping the row toggles the tick.
T.ItemDelegate {
    id: row
    required property int index
    required property string displayName
    required property string initial
    required property string subtitle
    required property bool isDuplicate
    required property bool selected
    signal toggled()

    objectName: "candidateRow_" + index
    hoverEnabled: true
    padding: 6
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    onClicked: row.toggled()

    background: Rectangle {
        radius: 10
        color: "transparent"
        StateLayer { control: row }
    }

    contentItem: RowLayout {
        spacing: 8
        Checkbox {
            objectName: "candidateBox"
            checked: row.selected
            onToggled: { row.toggled(); checked = Qt.binding(() => row.selected) }
        }
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: row.isDuplicate ? Theme.tertiaryContainer : Theme.primaryContainer
            Text {
                anchors.centerIn: parent
                text: row.initial
                textFormat: Text.PlainText
                font: Typography.titleMedium
                color: row.isDuplicate ? Theme.onTertiaryContainer : Theme.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "candidateName"
                    // As wide as the name, shrinking (elided) when the row is short.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: row.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
                Rectangle {
                    id: dupBadge
                    visible: row.isDuplicate
                    radius: 6
                    color: Theme.alpha(Theme.tertiary, 0.15)
                    implicitWidth: dupText.implicitWidth + 10
                    implicitHeight: dupText.implicitHeight + 2
                    Text {
                        id: dupText
                        anchors.centerIn: parent
                        text: "doublon"
                        font: Typography.labelSmall
                        color: Theme.tertiary
                    }
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                objectName: "candidateSubtitle"
                Layout.fillWidth: true
                visible: text !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
    }
}
