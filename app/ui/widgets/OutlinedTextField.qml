import QtQuick
import QtQuick.Templates as T
import Quorval

// The outlined text field: a label that floats into the outline when the
// field has focus or text, an optional leading icon, and below it either a
// supporting text or, when `errorText` is set, the error in the error
// colour (the outline turns to the error colour too). Read-only
// (`readOnly`), it keeps its text selectable but looks settled: a faint
// fill inside a quiet outline that neither hover nor focus lights up, and a
// lock at its end. `prefixText` ("€ ") stands before the typed text in the
// on-surface-variant colour while the label floats (always without a label).
FocusScope {
    id: root
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property alias text: input.text
    property alias field: input
    property alias echoMode: input.echoMode
    property alias placeholderText: input.placeholderText
    property alias readOnly: input.readOnly
    property string label: ""
    property string supportingText: ""
    property string errorText: ""
    property string leadingIconName: ""
    property string prefixText: ""
    property Item trailingItem: null
    readonly property bool hasError: errorText !== ""
    signal accepted()

    implicitWidth: 280
    implicitHeight: box.height + (help.visible ? help.implicitHeight + 4 : 0)
    activeFocusOnTab: true
    Accessible.name: label

    Rectangle {
        id: box
        width: parent.width
        height: 56
        radius: 4
        color: root.readOnly && root.enabled ? Theme.alpha(root.scheme.onSurface, 0.05) : "transparent"
        border.width: input.activeFocus && !root.readOnly ? 2 : 1
        border.color: !root.enabled ? Theme.alpha(root.scheme.onSurface, 0.12)
                    : root.readOnly ? root.scheme.outlineVariant
                    : root.hasError ? root.scheme.error
                    : input.activeFocus ? root.scheme.primary
                    : hover.hovered ? root.scheme.onSurface : root.scheme.outline

        HoverHandler { id: hover }

        Icon {
            id: leading
            visible: root.leadingIconName !== ""
            name: root.leadingIconName
            filled: false
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            color: root.scheme.onSurfaceVariant
        }

        // Its space stays reserved while it is hidden, so the typed text
        // does not move when the label floats up.
        Text {
            id: prefix
            objectName: root.objectName !== "" ? root.objectName + "Prefix" : ""
            visible: root.prefixText !== ""
            opacity: root.label === "" || floating.up ? 1 : 0
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? 12 : 16
            anchors.baseline: input.baseline
            text: root.prefixText
            textFormat: Text.PlainText
            font: input.font
            color: root.enabled ? root.scheme.onSurfaceVariant : Theme.alpha(root.scheme.onSurface, 0.38)
        }

        T.TextField {
            id: input
            objectName: root.objectName !== "" ? root.objectName + "Input" : ""
            focus: true
            anchors.left: prefix.visible ? prefix.right : leading.visible ? leading.right : parent.left
            anchors.leftMargin: prefix.visible ? 0 : leading.visible ? 12 : 16
            anchors.right: trailingHolder.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            enabled: root.enabled
            font: Typography.bodyLarge
            color: root.enabled ? root.scheme.onSurface : Theme.alpha(root.scheme.onSurface, 0.38)
            placeholderTextColor: root.scheme.onSurfaceVariant
            selectionColor: Theme.alpha(root.scheme.primary, 0.4)
            selectedTextColor: root.scheme.onSurface
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            padding: 0
            implicitHeight: contentHeight
            onAccepted: root.accepted()
            cursorDelegate: Rectangle {
                width: 2
                color: root.hasError ? root.scheme.error : root.scheme.primary
                visible: input.activeFocus && input.cursorVisible && !input.readOnly
            }
        }

        // The hint, while the field is empty and its label floats (or it has none).
        Text {
            objectName: root.objectName !== "" ? root.objectName + "Placeholder" : ""
            anchors.fill: input
            visible: input.text === "" && input.preeditText === "" && input.placeholderText !== ""
                     && (root.label === "" || input.activeFocus)
            text: input.placeholderText
            textFormat: Text.PlainText
            font: input.font
            color: input.placeholderTextColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.rightMargin: root.trailingItem ? 4 : readOnlyMark.visible ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: root.trailingItem ? root.trailingItem.width : readOnlyMark.visible ? readOnlyMark.width : 0
            height: root.trailingItem ? root.trailingItem.height : readOnlyMark.height
            Component.onCompleted: if (root.trailingItem) root.trailingItem.parent = trailingHolder
            Icon {
                id: readOnlyMark
                objectName: root.objectName !== "" ? root.objectName + "ReadOnlyMark" : ""
                anchors.centerIn: parent
                visible: root.readOnly && root.enabled && !root.trailingItem
                name: "lock"
                filled: false
                size: 16
                color: root.scheme.onSurfaceVariant
            }
        }

        // The label, inside the field when it is empty and unfocused,
        // floating on the outline otherwise (its background cuts the line).
        Rectangle {
            id: floating
            readonly property bool up: input.activeFocus || input.text !== "" || input.preeditText !== ""
            visible: root.label !== ""
            x: up ? 12 : (prefix.visible ? prefix.x : input.x) - 4
            y: up ? -height / 2 : (box.height - height) / 2
            width: labelText.implicitWidth + 8
            height: labelText.implicitHeight
            color: up ? root.labelBackground : "transparent"
            Behavior on y { NumberAnimation { duration: Motion.scaled(150); easing.type: Easing.OutCubic } }
            Behavior on x { NumberAnimation { duration: Motion.scaled(150); easing.type: Easing.OutCubic } }
            // Inside the outline, the read-only fill goes on under the label.
            Rectangle {
                visible: root.readOnly && root.enabled && floating.up
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.height / 2
                color: Theme.alpha(root.scheme.onSurface, 0.05)
            }
            Text {
                id: labelText
                anchors.centerIn: parent
                text: root.label
                textFormat: Text.PlainText
                font.family: Typography.family
                font.pixelSize: floating.up ? 12 : 16
                color: !root.enabled ? Theme.alpha(root.scheme.onSurface, 0.38)
                     : root.hasError ? root.scheme.error
                     : input.activeFocus && !root.readOnly ? root.scheme.primary : root.scheme.onSurfaceVariant
            }
        }
    }

    // The colour behind the field, cut out under the floating label.
    property color labelBackground: root.scheme.surface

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
        color: root.hasError ? root.scheme.error : root.scheme.onSurfaceVariant
    }
}
