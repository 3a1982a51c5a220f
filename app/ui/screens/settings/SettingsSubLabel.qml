import QtQuick
import Quorval

// The caption that names the card right under it.
Text {
    textFormat: Text.PlainText
    leftPadding: 6
    font.family: Typography.family
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Theme.onSurfaceVariant
}
