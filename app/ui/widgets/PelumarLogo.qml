import QtQuick

// The product logo, drawn in a square of `size` logical pixels with its
// proportions kept.
Item {
    id: root
    property real size: 24
    // Decoded off the GUI thread: for a logo that fades in, so that its
    // decoding does not hold back the first frame.
    property alias asynchronous: image.asynchronous
    // False: the picture is not read (yet).
    property bool active: true

    // The side of the decoded image, in device pixels.
    readonly property int pixels: Math.ceil(size * Math.max(1, Screen.devicePixelRatio))

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        objectName: "pelumarLogoImage"
        anchors.fill: parent
        source: root.active ? "qrc:/assets/icons/pelumar_logo.png" : ""
        fillMode: Image.PreserveAspectFit
        // Decoded at the size shown: the asset is drawn for the largest use
        // on the densest screen, and kept at full size it would hold about
        // 1 MiB for a 24-pixel tab icon.
        sourceSize: Qt.size(root.pixels, root.pixels)
        smooth: true
    }
}
