import QtQuick
import QtQuick.Layouts
import Quorval

// The contact's business fields ("Infos métier"): one line per field with a
// value, its name in a label column and its value.
ContactSectionCard {
    id: card
    required property var pageState

    iconName: "business"
    title: "Infos métier"

    Repeater {
        model: card.pageState.extraLines
        RowLayout {
            required property var modelData
            required property int index
            objectName: "extraLine" + index
            Layout.fillWidth: true
            spacing: 12
            Text {
                textFormat: Text.PlainText
                objectName: "extraKey"
                Layout.preferredWidth: 130
                text: parent.modelData.key
                elide: Text.ElideRight
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
            Text {
                textFormat: Text.PlainText
                objectName: "extraValue"
                Layout.fillWidth: true
                text: parent.modelData.value
                wrapMode: Text.Wrap
                font.family: Typography.bodyMedium.family
                font.pixelSize: Typography.bodyMedium.pixelSize
                font.weight: Font.Medium
                color: Theme.onSurface
            }
        }
    }
}
