import QtQuick
import QtQuick.Templates as T
import Quorval

// The multi-line outlined text field: like OutlinedTextField (floating
// label, hint, supporting or error text), several lines high. It grows with
// its text from `minimumLines` to `maximumLines`, then scrolls; with
// `maximumLines: 0` it takes the height it is given and scrolls within it.
// Read-only, it looks like a read-only OutlinedTextField (a faint fill, a
// quiet outline, a lock in its corner).
FocusScope {
    id: root
    property alias text: input.text
    property alias field: input
    property alias placeholderText: input.placeholderText
    property alias readOnly: input.readOnly
    property string label: ""
    property string supportingText: ""
    property string errorText: ""
    property bool highlighted: false
    property bool submitOnReturn: false
    property color placeholderColor: Theme.onSurfaceVariant
    signal submitted()
    property int minimumLines: 3
    property int maximumLines: 4
    readonly property bool hasError: errorText !== ""
    // The colour behind the field, cut out under the floating label.
    property color labelBackground: Theme.surface

    readonly property real _lineHeight: metrics.height
    readonly property int _shownLines: Math.max(minimumLines, maximumLines > 0 ? Math.min(maximumLines, input.lineCount) : input.lineCount)
    readonly property real _helpHeight: help.visible ? help.implicitHeight + 4 : 0

    implicitWidth: 280
    implicitHeight: _shownLines * _lineHeight + 32 + _helpHeight
    activeFocusOnTab: true
    Accessible.name: label

    FontMetrics { id: metrics; font: Typography.bodyLarge }

    Rectangle {
        id: box
        width: parent.width
        height: parent.height - root._helpHeight
        radius: 4
        color: root.highlighted ? Theme.alpha(Theme.primary, 0.08)
             : root.readOnly && root.enabled ? Theme.alpha(Theme.onSurface, 0.05) : "transparent"
        border.width: (input.activeFocus && !root.readOnly) || root.highlighted ? 2 : 1
        border.color: !root.enabled ? Theme.alpha(Theme.onSurface, 0.12)
                    : root.readOnly ? Theme.outlineVariant
                    : root.hasError ? Theme.error
                    : root.highlighted ? Theme.primary
                    : input.activeFocus ? Theme.primary
                    : hover.hovered ? Theme.onSurface : Theme.outline

        HoverHandler { id: hover; cursorShape: Qt.IBeamCursor }

        Flickable {
            id: flick
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: root.readOnly ? 36 : 12
            anchors.topMargin: 16
            anchors.bottomMargin: 16
            contentWidth: width
            contentHeight: input.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            T.TextArea.flickable: T.TextArea {
                id: input
                objectName: root.objectName !== "" ? root.objectName + "Input" : ""
                focus: true
                width: flick.width
                enabled: root.enabled
                font: Typography.bodyLarge
                color: root.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
                placeholderTextColor: root.placeholderColor
                selectionColor: Theme.alpha(Theme.primary, 0.4)
                selectedTextColor: Theme.onSurface
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                padding: 0
                Keys.onReturnPressed: event => {
                    event.accepted = root.submitOnReturn && !(event.modifiers & Qt.ShiftModifier)
                    if (event.accepted)
                        root.submitted()
                }
                cursorDelegate: Rectangle {
                    width: 2
                    color: root.hasError ? Theme.error : Theme.primary
                    visible: input.activeFocus && input.cursorVisible && !input.readOnly
                }

                Text {
                    objectName: root.objectName !== "" ? root.objectName + "Placeholder" : ""
                    width: parent.width
                    visible: input.text === "" && input.preeditText === "" && input.placeholderText !== ""
                             && (root.label === "" || input.activeFocus)
                    text: input.placeholderText
                    textFormat: Text.PlainText
                    font: input.font
                    color: input.placeholderTextColor
                    wrapMode: Text.Wrap
                }
            }
        }

        // The label, in the first line while the field is empty and
        // unfocused, floating on the outline otherwise.
        Rectangle {
            id: floating
            readonly property bool up: input.activeFocus || input.text !== "" || input.preeditText !== ""
            visible: root.label !== ""
            x: 12
            y: up ? -height / 2 : 16
            width: labelText.implicitWidth + 8
            height: labelText.implicitHeight
            color: up ? root.labelBackground : "transparent"
            Behavior on y { NumberAnimation { duration: Motion.scaled(150); easing.type: Easing.OutCubic } }
            // Inside the outline, the read-only fill goes on under the label.
            Rectangle {
                visible: root.readOnly && root.enabled && floating.up
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.height / 2
                color: Theme.alpha(Theme.onSurface, 0.05)
            }
            Text {
                id: labelText
                anchors.centerIn: parent
                text: root.label
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: floating.up ? 12 : 16
                color: !root.enabled ? Theme.alpha(Theme.onSurface, 0.38)
                     : root.hasError ? Theme.error
                     : input.activeFocus && !root.readOnly ? Theme.primary : Theme.onSurfaceVariant
            }
        }

        Icon {
            objectName: root.objectName !== "" ? root.objectName + "ReadOnlyMark" : ""
            anchors { right: parent.right; top: parent.top; rightMargin: 12; topMargin: 16 }
            visible: root.readOnly && root.enabled
            name: "lock"
            filled: false
            size: 16
            color: Theme.onSurfaceVariant
        }
    }

    Text {
        id: help
        objectName: root.objectName !== "" ? root.objectName + "Help" : ""
        anchors.top: box.bottom
        anchors.topMargin: 4
        x: 16
        width: parent.width - 32
        visible: text !== ""
        text: root.hasError ? root.errorText : root.supportingText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.bodySmall
        color: root.hasError ? Theme.error : Theme.onSurfaceVariant
    }
}
