import QtQuick
import QtQuick.Templates as T
import Quorval

// A 40 × 40 button showing one 24-pixel icon; kind "standard" (no
// container), "filled", "tonal" or "outlined". Give it `text` for the
// accessible name and tooltip-free screens readers; `toolTip` shows a
// tooltip while the pointer rests on it.
T.Button {
    id: control
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string iconName: ""
    property string kind: "standard"
    property string toolTip: ""
    // Shows the filled icon when checked (toggle buttons), else outlined.
    property bool iconFilled: checkable ? checked : true
    // The filled or tonal container's colour (a red stop button ...).
    property color containerColor: kind === "filled" ? control.scheme.primary
                                 : kind === "tonal" ? control.scheme.secondaryContainer : "transparent"
    property color contentColor: kind === "filled" ? control.scheme.onPrimary
                               : kind === "tonal" ? control.scheme.onSecondaryContainer
                               : checked ? control.scheme.primary : control.scheme.onSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text !== "" ? text : toolTip

    contentItem: Icon {
        name: control.iconName
        filled: control.iconFilled
        size: 24
        color: control.enabled ? control.contentColor : Theme.alpha(control.scheme.onSurface, 0.38)
    }
    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: width / 2
        color: control.kind === "standard" || control.kind === "outlined" ? "transparent"
             : control.enabled ? control.containerColor : Theme.alpha(control.scheme.onSurface, 0.12)
        border.width: control.kind === "outlined" ? 1 : 0
        border.color: control.scheme.outline
        StateLayer { scheme: control.scheme; control: control; tint: control.contentColor }
        FocusRing { scheme: control.scheme; control: control }
    }
    HoverToolTip {
        scheme: control.scheme
        shown: control.hovered && control.toolTip !== ""
        text: control.toolTip
    }
}
