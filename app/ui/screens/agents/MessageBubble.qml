import QtQuick
import QtQuick.Layouts
import Quorval

// One message of the conversation, drawn after its type: the user's on the
// right in the primary colour (with its pictures above), the agent's on the
// left beside the logo in Markdown with chips for the sandbox files it
// names, an error on the left in the error colours, a tool step as its
// chip (ToolUseBubble). `actions` (the screen's AgentsScreenState) opens
// the files that tools made; `viewer` shows a tool's picture whole.
Item {
    id: bubble
    required property int index
    required property string type
    required property string text
    required property string toolStatus
    required property string toolDetail
    required property string imageB64
    required property var images
    property var actions: null
    property var viewer: null

    readonly property real maxBubbleWidth: Math.min(width * 0.78, 720)

    objectName: "bubble" + index
    implicitHeight: body.item ? body.item.implicitHeight : 0

    Loader {
        id: body
        width: parent.width
        sourceComponent: bubble.type === "toolUse" ? toolBubble
                       : bubble.type === "user" ? userBubble
                       : bubble.type === "error" ? errorBubble : agentBubble
    }

    Component {
        id: toolBubble
        ToolUseBubble {
            width: bubble.width
            tool: bubble.text
            status: bubble.toolStatus
            detail: bubble.toolDetail
            imageB64: bubble.imageB64
            actions: bubble.actions
            viewer: bubble.viewer
        }
    }

    Component {
        id: userBubble
        Column {
            width: bubble.width
            spacing: 6
            // Made only for a message with pictures.
            Loader {
                anchors.right: parent.right
                active: bubble.images.length > 0
                visible: active
                sourceComponent: Flow {
                    objectName: "userImages"
                    width: bubble.maxBubbleWidth
                    layoutDirection: Qt.RightToLeft
                    spacing: 6
                    Repeater {
                        model: bubble.images
                        Image {
                            required property string modelData
                            width: 100
                            height: 100
                            sourceSize: Qt.size(200, 200)
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            clip: true
                            source: BubbleContent.imageSource(modelData)
                        }
                    }
                }
            }
            Rectangle {
                anchors.right: parent.right
                width: Math.min(userText.implicitWidth, bubble.maxBubbleWidth - 32) + 32
                height: userText.implicitHeight + 20
                radius: 18
                color: Theme.primary
                // The corner that points to the speaker.
                Rectangle {
                    anchors { right: parent.right; bottom: parent.bottom }
                    width: 18
                    height: 18
                    radius: 4
                    color: parent.color
                }
                Text {
                    id: userText
                    objectName: "bubbleText"
                    x: 16
                    y: 10
                    width: Math.min(implicitWidth, bubble.maxBubbleWidth - 32)
                    text: bubble.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: 14
                    lineHeight: 1.4
                    color: Theme.onPrimary
                }
            }
        }
    }

    Component {
        id: agentBubble
        Row {
            width: bubble.width
            spacing: 8
            PelumarLogo { size: 28 }
            Column {
                spacing: 6
                Rectangle {
                    id: agentBox
                    width: Math.min(agentText.implicitWidth, bubble.maxBubbleWidth - 32) + 32
                    height: agentText.implicitHeight + 20
                    radius: 18
                    color: Theme.surfaceContainer
                    Rectangle {
                        anchors { left: parent.left; bottom: parent.bottom }
                        width: 18
                        height: 18
                        radius: 4
                        color: parent.color
                    }
                    MarkdownView {
                        id: agentText
                        textObjectName: "bubbleMarkdown"
                        x: 16
                        y: 10
                        width: bubble.maxBubbleWidth - 32
                        markdown: bubble.text
                        onLinkActivated: link => ChatProvider.openLink(link)
                    }
                }
                // Made only for a reply that names files.
                Loader {
                    id: fileChips
                    readonly property var names: BubbleContent.sandboxFiles(bubble.text)
                    active: names.length > 0
                    visible: active
                    sourceComponent: Flow {
                        objectName: "sandboxFileChips"
                        width: bubble.maxBubbleWidth
                        spacing: 6
                        // Over the number of names: a bubble reused for a
                        // reply that names as many files keeps its chips.
                        Repeater {
                            model: fileChips.names.length
                            Chip {
                                required property int index
                                readonly property string name: fileChips.names[index] ?? ""
                                objectName: "sandboxFileChip_" + name
                                text: name
                                iconName: BubbleContent.fileIcon(name)
                                font.family: "monospace"
                                font.pixelSize: 12
                                maximumTextWidth: 240
                                toolTip: "Voir dans Fichiers"
                                onClicked: Router.go("/sandbox")
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: errorBubble
        Row {
            width: bubble.width
            spacing: 8
            Rectangle {
                width: 28
                height: 28
                radius: 14
                color: Theme.errorContainer
                Icon {
                    anchors.centerIn: parent
                    name: "warning"
                    size: 16
                    color: Theme.error
                }
            }
            Rectangle {
                width: Math.min(errorText.implicitWidth, bubble.maxBubbleWidth - 32) + 32
                height: errorText.implicitHeight + 20
                radius: 18
                color: Theme.errorContainer
                Rectangle {
                    anchors { left: parent.left; bottom: parent.bottom }
                    width: 18
                    height: 18
                    radius: 4
                    color: parent.color
                }
                Text {
                    id: errorText
                    objectName: "bubbleText"
                    x: 16
                    y: 10
                    width: Math.min(implicitWidth, bubble.maxBubbleWidth - 32)
                    text: bubble.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Typography.family
                    font.pixelSize: 14
                    lineHeight: 1.4
                    color: Theme.onErrorContainer
                }
            }
        }
    }
}
