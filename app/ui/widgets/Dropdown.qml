import QtQuick
import QtQuick.Templates as T
import Quorval

// A choice among a list of texts (`model`, `currentIndex`), shown in an
// outlined box with a drop-down arrow and an optional `label` on its
// outline; the list opens under it.
// `activated(index)` follows a choice of the user. `readOnly` shows the
// choice settled (a faint fill, a quiet outline, a lock for the arrow) and
// offers no list. `icons` may name a small icon shown before each text (""
// for none), in the list and in the box.
T.ComboBox {
    id: box
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string label: ""
    property bool readOnly: false
    property var icons: []
    readonly property bool _dimmed: !enabled && !readOnly
    enabled: !readOnly
    // The colour behind the box, cut out under the label.
    property color labelBackground: box.scheme.surface

    implicitWidth: 132
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 36
    font: Typography.bodyLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    delegate: T.ItemDelegate {
        id: option
        required property int index
        required property string modelData
        objectName: "option" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 40
        leftPadding: 12
        rightPadding: 12
        text: modelData
        highlighted: box.highlightedIndex === index
        hoverEnabled: true
        contentItem: Row {
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: name !== ""
                name: box.icons[option.index] || ""
                filled: false
                size: 20
                color: box.scheme.onSurfaceVariant
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: option.text
                textFormat: Text.PlainText
                font: box.font
                color: box.scheme.onSurface
            }
        }
        background: Rectangle {
            color: option.index === box.currentIndex ? box.scheme.secondaryContainer : "transparent"
            StateLayer { scheme: box.scheme; control: option }
        }
    }

    indicator: Icon {
        x: box.width - width - (box.readOnly ? 12 : 8)
        y: (box.height - height) / 2
        name: box.readOnly ? "lock" : "arrow_drop_down"
        filled: !box.readOnly
        size: box.readOnly ? 16 : 24
        color: !box._dimmed ? box.scheme.onSurfaceVariant : Theme.alpha(box.scheme.onSurface, 0.38)
    }

    contentItem: Item {
        implicitHeight: shownText.implicitHeight
        Icon {
            id: shownIcon
            anchors.verticalCenter: parent.verticalCenter
            visible: name !== ""
            name: box.currentIndex >= 0 ? (box.icons[box.currentIndex] || "") : ""
            filled: false
            size: 20
            color: !box._dimmed ? box.scheme.onSurfaceVariant : Theme.alpha(box.scheme.onSurface, 0.38)
        }
        Text {
            id: shownText
            anchors.fill: parent
            anchors.leftMargin: shownIcon.visible ? shownIcon.width + 12 : 0
            text: box.displayText
            textFormat: Text.PlainText
            font: box.font
            color: !box._dimmed ? box.scheme.onSurface : Theme.alpha(box.scheme.onSurface, 0.38)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: 4
        color: box.readOnly ? Theme.alpha(box.scheme.onSurface, 0.05) : "transparent"
        border.width: box.activeFocus || box.popup.visible ? 2 : 1
        border.color: box.readOnly ? box.scheme.outlineVariant
                    : !box.enabled ? Theme.alpha(box.scheme.onSurface, 0.12)
                    : box.activeFocus || box.popup.visible ? box.scheme.primary
                    : box.hovered ? box.scheme.onSurface : box.scheme.outline
        Rectangle {
            x: 8
            y: -height / 2
            width: floatingLabel.implicitWidth + 8
            height: floatingLabel.implicitHeight
            visible: box.label !== ""
            color: box.labelBackground
            // Inside the outline, the read-only fill goes on under the label.
            Rectangle {
                visible: box.readOnly
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.height / 2
                color: Theme.alpha(box.scheme.onSurface, 0.05)
            }
            Text {
                id: floatingLabel
                anchors.centerIn: parent
                text: box.label
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 12
                color: !box._dimmed ? box.scheme.onSurfaceVariant : Theme.alpha(box.scheme.onSurface, 0.38)
            }
        }
    }

    popup: T.Popup {
        y: box.height + 2
        width: box.width
        // At most eight rows, never a row cut at the bottom; kept inside the
        // window (moved up near its bottom edge).
        height: Math.min(contentItem.implicitHeight, 8 * 40) + topPadding + bottomPadding
        margins: 8
        topPadding: 8
        bottomPadding: 8
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.delegateModel
            currentIndex: box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }
        background: Item {
            Shadow { scheme: box.scheme; anchors.fill: parent; radius: 4; level: 2 }
            Rectangle { anchors.fill: parent; radius: 4; color: box.scheme.surfaceContainer }
        }
    }
}
