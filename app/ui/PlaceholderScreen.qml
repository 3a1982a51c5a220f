import QtQuick

// Stands in for a screen that is not built yet.
Rectangle {
    property string screenName
    objectName: "placeholder_" + screenName
    color: "#fbf8ff"

    Text {
        anchors.centerIn: parent
        text: parent.screenName
        font.pixelSize: 22
        color: "#1b1b21"
    }
}
