import QtQuick
import Quorval

// The tooltip of the item it is put in, made the first time it is `shown`
// (the pointer rests on the item): a screen of buttons and chips builds no
// popup it never shows. Once made it stays, so that it fades out as it
// fades in.
// OutlinedButton { id: b; HoverToolTip { shown: b.hovered; text: "Changer le statut" } }
Loader {
    id: loader
    property bool shown: false
    property string text: ""
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme

    active: false
    onShownChanged: if (shown) active = true
    sourceComponent: ToolTip {
        parent: loader.parent
        scheme: loader.scheme
        visible: loader.shown
        text: loader.text
    }
}
