import QtQuick
import QtQuick.Templates as T
import Quorval

// Suggestions under a text field, offered while it has the focus: a list of
// texts (`model`); chosen(text) when one is picked. It never takes the focus
// from the field, so typing goes on while it shows.
T.Popup {
    id: popup
    property var model: []
    signal chosen(string text)

    y: parent ? parent.height + 2 : 0
    width: parent ? parent.width : 240
    height: Math.min(list.contentHeight + topPadding + bottomPadding, 240)
    topPadding: 8
    bottomPadding: 8
    focus: false
    modal: false
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

    contentItem: ListView {
        id: list
        clip: true
        model: popup.model
        boundsBehavior: Flickable.StopAtBounds
        delegate: T.ItemDelegate {
            id: option
            required property int index
            required property string modelData
            objectName: "suggestion_" + modelData
            width: ListView.view.width
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 16
            text: modelData
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            onClicked: popup.chosen(modelData)
            contentItem: Text {
                text: option.text
                textFormat: Text.PlainText
                font: Typography.bodyLarge
                color: Theme.onSurface
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: "transparent"
                StateLayer { control: option }
            }
        }
    }
    background: Item {
        Shadow { anchors.fill: parent; radius: 4; level: 2 }
        Rectangle { anchors.fill: parent; radius: 4; color: Theme.surfaceContainer }
    }
}
