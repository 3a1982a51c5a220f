import QtQuick
import QtQuick.Templates as T
import Quorval

// A row of two to five segments, one selected: `model` is the list of
// labels, `currentIndex` the selection; the selected segment takes the
// secondary container and a check mark. `activated(index)` on a choice.
// `icons` may name an icon for each segment, shown while it is not selected.
Row {
    id: group
    property var model: []
    property var icons: []
    property int currentIndex: 0
    signal activated(int index)

    Repeater {
        model: group.model
        T.Button {
            id: segment
            required property int index
            required property string modelData
            readonly property bool selected: group.currentIndex === index
            readonly property bool first: index === 0
            readonly property bool last: index === group.model.length - 1

            objectName: "segment" + index
            text: modelData
            implicitHeight: 40
            implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
            leftPadding: 12
            rightPadding: 12
            font: Typography.labelLarge
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.checked: selected
            onClicked: { group.currentIndex = index; group.activated(index) }

            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: segment.selected
                    name: "check"
                    size: 18
                    color: Theme.onSecondaryContainer
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !segment.selected && name !== ""
                    name: group.icons[segment.index] !== undefined ? group.icons[segment.index] : ""
                    size: 18
                    color: segment.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: segment.text
                    textFormat: Text.PlainText
                    font: segment.font
                    color: !segment.enabled ? Theme.alpha(Theme.onSurface, 0.38)
                         : segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                }
            }
            background: Item {
                // Rounded outer ends only: a pill clipped per segment.
                clip: true
                Rectangle {
                    x: segment.first ? 0 : -20
                    width: parent.width + (segment.first ? 0 : 20) + (segment.last ? 0 : 20)
                    height: parent.height
                    radius: height / 2
                    color: segment.selected ? Theme.secondaryContainer : "transparent"
                    border.width: 1
                    border.color: Theme.outline
                }
                Rectangle {
                    visible: !segment.first
                    width: 1
                    height: parent.height
                    color: Theme.outline
                }
                Rectangle {
                    anchors.fill: parent
                    color: Theme.onSurface
                    opacity: segment.pressed ? 0.10 : segment.visualFocus ? 0.10 : segment.hovered ? 0.08 : 0
                }
                FocusRing { control: segment; anchors.margins: 1; radius: 4 }
            }
        }
    }
}
