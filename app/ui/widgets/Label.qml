import QtQuick
import Quorval

// Text in the scheme's on-surface colour and the body type by default.
Text {
    color: Theme.onSurface
    font: Typography.bodyMedium
    wrapMode: Text.Wrap
    linkColor: Theme.primary
}
