import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// One entry of the ledger: the direction's arrow in a tinted circle, the
// wording ("—" when empty), its category and date, and the signed amount.
T.ItemDelegate {
    id: tile
    required property int index
    required property string entryId
    required property string title
    required property string subtitle
    required property string amountText
    required property bool isEntree
    required property var entry
    property color positive
    property color negative
    property bool showDivider: true
    signal tapped()

    readonly property color tone: isEntree ? positive : negative
    objectName: "entryTile" + index
    implicitHeight: 64
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    onClicked: tile.tapped()

    background: Item {
        StateLayer { control: tile; tint: Theme.onSurface }
        Divider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: tile.showDivider
        }
    }

    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Theme.alpha(tile.tone, 0.12)
            Icon {
                objectName: "entryArrow"
                anchors.centerIn: parent
                name: tile.isEntree ? "arrow_downward" : "arrow_upward"
                size: 20
                color: tile.tone
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "entryTitle"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.bodyLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "entrySubtitle"
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Text {
            objectName: "entryAmount"
            text: tile.amountText
            textFormat: Text.PlainText
            font.family: Typography.titleSmall.family
            font.pixelSize: Typography.titleSmall.pixelSize
            font.bold: true
            color: tile.tone
        }
    }
}
