import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A picture shown whole over the window in a dark dialog: a header with an
// icon, a caption and a close button, then the picture fitted to the
// dialog. A tap anywhere, on it or outside it, closes it.
//   viewer.show(source, "Image générée, appuyez pour fermer", "image")
T.Popup {
    id: viewer
    property string source: ""
    property string caption: ""
    property string iconName: "image"

    function show(imageSource, captionText, icon) {
        source = imageSource
        caption = captionText
        iconName = icon
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width - 48 : 640
    height: parent ? parent.height - 48 : 480
    modal: true
    dim: true
    padding: 12
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(150) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(100) } }

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.6) }
    // Dark whatever the theme: the picture is what counts.
    background: Rectangle { radius: 16; color: "#E6101014" }

    // A tap on the picture closes it as well.
    contentItem: MouseArea {
        onClicked: viewer.close()

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon { name: viewer.iconName; size: 20; color: "white" }
                Text {
                    objectName: "imageViewerCaption"
                    Layout.fillWidth: true
                    text: viewer.caption
                    textFormat: Text.PlainText
                    font: Typography.bodyMedium
                    color: "white"
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "imageViewerClose"
                    iconName: "close"
                    text: "Fermer"
                    contentColor: "white"
                    onClicked: viewer.close()
                }
            }
            Image {
                objectName: "imageViewerPicture"
                Layout.fillWidth: true
                Layout.fillHeight: true
                source: viewer.visible ? viewer.source : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
        }
    }
}
