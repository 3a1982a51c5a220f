import QtQuick

// The product logo, drawn in a square of `size` logical pixels with its
// proportions kept.
Item {
    id: root
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    Image {
        objectName: "pelumarLogoImage"
        anchors.fill: parent
        source: "qrc:/assets/icons/pelumar_logo.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
