import QtQuick
import Quorval

// Markdown shown in the conversation's styles (MarkdownStyle), selectable and
// copied as one text: the code blocks' rounded backgrounds under it, the
// quotes' bars over it. Its width is given; its implicit size is the text's
// (the implicit width the text's unwrapped width, measured once per text by
// MarkdownStyle: asking the TextEdit would lay it out twice at each change).
// MarkdownView { width: 400; markdown: text; onLinkActivated: link => open(link) }
Item {
    id: view
    property string markdown: ""
    property alias textObjectName: edit.objectName
    property color textColor: Theme.onSurface
    property color linkColor: Theme.dark ? "#82B1FF" : "#1565C0"
    signal linkActivated(string link)

    implicitWidth: style.naturalWidth
    implicitHeight: edit.implicitHeight

    Repeater {
        model: style.codeBoxes
        Rectangle {
            required property var modelData
            objectName: "codeBox"
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: style.codeRadius
            color: style.codeBackground
        }
    }
    TextEdit {
        id: edit
        width: view.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font.family: Typography.family
        font.pixelSize: 14 // MarkdownStyle::bodyPixelSize()
        color: view.textColor
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
        onLinkActivated: link => { if (link !== "") view.linkActivated(link) }
        HoverHandler {
            cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
    MarkdownStyle {
        id: style
        document: edit.textDocument
        markdown: view.markdown
        fontFamily: Typography.family
        textColor: view.textColor
        linkColor: view.linkColor
        quoteColor: Theme.primary
    }
    Repeater {
        model: style.quoteBars
        Rectangle {
            required property var modelData
            objectName: "quoteBar"
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: 1
            color: Theme.primary
        }
    }
}
