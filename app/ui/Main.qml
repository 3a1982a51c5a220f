import QtQuick
import QtQuick.Window
import Quorval

Window {
    id: window
    title: "QUORVAL"
    width: 1280
    height: 800
    minimumWidth: 400
    minimumHeight: 300
    visible: true

    Text {
        anchors.centerIn: parent
        text: DaemonProvider.isConnected ? "" : "QUORVAL"
    }
}
