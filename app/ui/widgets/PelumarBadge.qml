import QtQuick

// The product badge, 110 × 110 logical pixels, proportions kept.
Item {
    implicitWidth: 110
    implicitHeight: 110

    Image {
        objectName: "pelumarBadgeImage"
        anchors.fill: parent
        source: "qrc:/assets/icons/pelumar_badge.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
