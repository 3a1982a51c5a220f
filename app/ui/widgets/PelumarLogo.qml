import QtQuick

// The product logo, drawn in a square of `size` logical pixels with its
// proportions kept.
Item {
    id: root
    property real size: 24
    // Decoded off the GUI thread: for a logo that fades in, so that its
    // decoding does not hold back the first frame.
    property alias asynchronous: image.asynchronous

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        objectName: "pelumarLogoImage"
        anchors.fill: parent
        source: "qrc:/assets/icons/pelumar_logo.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
