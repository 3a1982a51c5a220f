import QtQuick
import Quorval

// Text in the scheme's on-surface colour and the body type by default.
Text {
    textFormat: Text.PlainText
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    color: scheme.onSurface
    font: Typography.bodyMedium
    wrapMode: Text.Wrap
    linkColor: scheme.primary
}
