import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// "Catégorie du document": the five vault categories, one choice each;
// closing it otherwise chooses none.
Dialog {
    id: dialog
    property var ids: []
    property var labels: []
    property var icons: []
    signal chosen(string categorie)

    objectName: "categoryDialog"
    title: "Catégorie du document"
    width: parent ? Math.min(360, parent.width - 32) : 360

    Repeater {
        model: dialog.ids
        T.ItemDelegate {
            id: option
            required property int index
            required property string modelData
            objectName: "categoryOption_" + modelData
            Layout.fillWidth: true
            implicitHeight: 48
            leftPadding: 8
            hoverEnabled: true
            onClicked: { dialog.close(); dialog.chosen(modelData) }
            contentItem: RowLayout {
                spacing: 16
                Icon { name: dialog.icons[option.index]; filled: false; size: 22; color: Theme.onSurfaceVariant }
                Text {
                    Layout.fillWidth: true
                    text: dialog.labels[option.index]
                    textFormat: Text.PlainText
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
            }
            background: Rectangle {
                radius: 8
                color: "transparent"
                StateLayer { control: option }
            }
        }
    }
}
