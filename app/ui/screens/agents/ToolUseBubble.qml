import QtQuick
import QtQuick.Layouts
import Quorval

// The chip of one tool step: a spinner while it runs, a check mark once
// finished, an error mark when it failed; the tool's emoji and label, its
// detail and its state word. Under it, the tool's picture (a thumbnail that
// opens whole) and, for an office file a finished tool made, a chip that
// has the daemon open it.
Item {
    id: root
    property string tool
    property string status
    property string detail
    property string imageB64
    property var actions: null
    property var viewer: null

    readonly property string stepState: BubbleContent.toolState(status)
    readonly property bool emphasised: BubbleContent.emphasised(tool)
    readonly property color stateColor: stepState === "running" ? Theme.primary
                                      : stepState === "failed" ? Theme.error
                                      : (Theme.dark ? "#81C784" : "#2E7D32")
    readonly property string imageSource: imageB64 !== "" ? BubbleContent.imageSource(imageB64) : ""
    readonly property string generatedFile: BubbleContent.generatedFile(tool, status, detail)

    implicitHeight: column.implicitHeight

    Rectangle {
        // The thin line that marks a step.
        x: 36
        width: 2
        height: column.height
        radius: 1
        color: Theme.outlineVariant
    }

    Column {
        id: column
        x: 46
        width: root.width - x
        spacing: 6

        Rectangle {
            objectName: "toolChip"
            // As wide as its content, up to the bubble's width; only then is
            // the detail cut. Widths are rounded up: a text given a fraction of
            // a pixel less than its own width is already cut.
            width: Math.min(chipRow.implicitWidth + 24, column.width)
            height: 32
            radius: 8
            color: root.emphasised ? Theme.primaryContainer : "transparent"
            border.width: root.emphasised ? 2 : 1
            border.color: root.emphasised ? Theme.primary : Theme.alpha(root.stateColor, 0.6)

            RowLayout {
                id: chipRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                // Made only while the step runs: a finished step, the most
                // of a long conversation, carries no animation.
                Loader {
                    active: root.stepState === "running"
                    visible: active
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    sourceComponent: CircularProgress {
                        objectName: "toolSpinner"
                        strokeWidth: 2
                        color: root.stateColor
                    }
                }
                Icon {
                    objectName: root.stepState === "failed" ? "toolErrorMark" : "toolDoneMark"
                    visible: root.stepState !== "running"
                    name: root.stepState === "failed" ? "error" : "check_circle"
                    size: 16
                    color: root.stateColor
                }
                Text {
                    // The emoji in the colour font: monospace falls back on text fonts.
                    objectName: "toolEmoji"
                    Layout.minimumWidth: Math.ceil(implicitWidth)
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    text: BubbleContent.toolEmoji(root.tool)
                    textFormat: Text.PlainText
                    font.family: Theme.emojiFamily !== "" ? Theme.emojiFamily : Typography.family
                    font.pixelSize: 12
                }
                Text {
                    objectName: "toolLabel"
                    Layout.minimumWidth: Math.ceil(implicitWidth)
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    text: BubbleContent.toolLabel(root.tool)
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: root.emphasised ? Theme.onPrimaryContainer : Theme.onSurface
                }
                Text {
                    objectName: "toolDetail"
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    visible: root.detail !== ""
                    text: "· " + root.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.italic: !root.emphasised
                    font.weight: root.emphasised ? Font.DemiBold : Font.Normal
                    color: root.emphasised ? Theme.primary : Theme.onSurfaceVariant
                }
                Text {
                    objectName: "toolStateWord"
                    Layout.minimumWidth: Math.ceil(implicitWidth)
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    visible: text !== ""
                    text: BubbleContent.stateWord(root.tool, root.status)
                    textFormat: Text.PlainText
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.italic: true
                    color: root.stateColor
                }
            }
        }

        // The tool's picture: the whole of a generated image, the middle of
        // a view. Made only for a step that has one, like the chip below.
        Loader {
            active: root.imageSource !== ""
            visible: active
            sourceComponent: Item {
                objectName: "toolThumbnail"
                width: 200
                height: 112
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.surfaceContainerHighest
                }
                // Rounded by its own painting: a mask would need shaders.
                RoundedImage {
                    objectName: "toolThumbnailPicture"
                    anchors.fill: parent
                    radius: 8
                    source: root.imageSource
                    fillMode: root.tool === "image_generate" ? RoundedImage.Fit : RoundedImage.Crop
                }
                Rectangle {
                    anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.alpha(Theme.scrim, 0.55)
                    Icon { anchors.centerIn: parent; name: "open_in_full"; size: 14; color: "white" }
                }
                TapHandler {
                    onTapped: if (root.viewer)
                        root.viewer.show(root.imageSource,
                                         root.tool === "image_generate" ? "Image générée, appuyez pour fermer"
                                                                        : "Vue navigateur, appuyez pour fermer",
                                         root.tool === "image_generate" ? "image" : "language")
                }
            }
        }

        Loader {
            active: root.generatedFile !== ""
            visible: active
            sourceComponent: Chip {
                id: openChip
                objectName: "openFileChip"
                text: BubbleContent.generatedFileEmoji(root.generatedFile) + " Ouvrir  " + root.generatedFile
                maximumTextWidth: 320
                onClicked: if (root.actions) root.actions.openGeneratedFile(root.generatedFile, openChip)
            }
        }
    }
}
