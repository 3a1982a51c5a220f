import QtQuick
import Quorval

// Stands in for a screen that is not built yet.
Rectangle {
    property string screenName
    objectName: "placeholder_" + screenName
    color: Theme.surface

    Text {
        anchors.centerIn: parent
        text: parent.screenName
        font: Typography.titleLarge
        color: Theme.onSurface
    }
}
