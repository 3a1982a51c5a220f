import QtQuick

// The product badge, 110 × 110 logical pixels, proportions kept.
Item {
    id: root
    implicitWidth: 110
    implicitHeight: 110
    readonly property int pixels: Math.ceil(implicitWidth * Math.max(1, Screen.devicePixelRatio))

    Image {
        objectName: "pelumarBadgeImage"
        anchors.fill: parent
        source: "qrc:/assets/icons/pelumar_badge.png"
        fillMode: Image.PreserveAspectFit
        // Decoded at the size shown (see PelumarLogo).
        sourceSize: Qt.size(root.pixels, root.pixels)
        smooth: true
    }
}
