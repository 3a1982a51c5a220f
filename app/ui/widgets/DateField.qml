import QtQuick
import QtQuick.Templates as T
import Quorval

// A date shown in an outlined box with its label floating on the outline
// and a calendar icon; a click (or Space/Enter) emits clicked() so that the
// screen opens a DatePickerDialog. `readOnly` shows the date settled (a
// faint fill, a quiet outline, a lock for the calendar) and takes no click;
// disabled, it is dimmed.
T.AbstractButton {
    id: field
    property string label: ""
    property string dateText: ""
    property bool readOnly: false
    readonly property bool _dimmed: !enabled && !readOnly
    enabled: !readOnly

    implicitWidth: 180
    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: label + " " + dateText

    contentItem: Item {
        Text {
            objectName: field.objectName !== "" ? field.objectName + "Text" : ""
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: icon.left
            anchors.verticalCenter: parent.verticalCenter
            text: field.dateText
            textFormat: Text.PlainText
            font: Typography.bodyLarge
            color: !field._dimmed ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
            elide: Text.ElideRight
        }
        Icon {
            id: icon
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: field.readOnly ? "lock" : "calendar_today"
            filled: false
            size: field.readOnly ? 16 : 20
            color: !field._dimmed ? Theme.onSurfaceVariant : Theme.alpha(Theme.onSurface, 0.38)
        }
    }
    background: Rectangle {
        radius: 4
        color: field.readOnly ? Theme.alpha(Theme.onSurface, 0.05) : "transparent"
        border.width: field.visualFocus ? 2 : 1
        border.color: field.readOnly ? Theme.outlineVariant
                    : !field.enabled ? Theme.alpha(Theme.onSurface, 0.12)
                    : field.visualFocus ? Theme.primary
                    : field.hovered ? Theme.onSurface : Theme.outline
        StateLayer { control: field; radius: 4 }
        Rectangle {
            x: 12
            y: -height / 2
            width: floating.implicitWidth + 8
            height: floating.implicitHeight
            visible: field.label !== ""
            color: field.labelBackground
            // Inside the outline, the read-only fill goes on under the label.
            Rectangle {
                visible: field.readOnly
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.height / 2
                color: Theme.alpha(Theme.onSurface, 0.05)
            }
            Text {
                id: floating
                anchors.centerIn: parent
                text: field.label
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: 12
                color: !field._dimmed ? Theme.onSurfaceVariant : Theme.alpha(Theme.onSurface, 0.38)
            }
        }
    }
    // The colour behind the field, cut out under the label.
    property color labelBackground: Theme.surface
}
