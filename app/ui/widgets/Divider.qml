import QtQuick
import Quorval

// A thin separating line in the outline-variant colour.
Rectangle {
    implicitHeight: 1
    implicitWidth: 100
    color: Theme.outlineVariant
}
