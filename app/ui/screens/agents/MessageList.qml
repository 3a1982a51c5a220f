import QtQuick
import Qt.labs.qmlmodels
import Quorval

// The conversation's list of bubbles, one MessageBubble per message of
// `model` (a ChatMessageModel); `actions` and `viewer` go to every bubble.
// One delegate per type of message, so that a bubble the view reuses for
// another message keeps what it made: with one delegate for all, a bubble
// reused for a message of another type made its whole body anew.
// The view's own small buffer is kept: bubbles kept ahead of the view still
// run their steps' spinners at every frame, and a larger buffer measured
// slower frames.
ListView {
    id: list
    property var actions: null
    property var viewer: null

    spacing: 10
    topMargin: 16
    bottomMargin: 16
    clip: true
    reuseItems: true

    component Bubble: MessageBubble {
        width: ListView.view.width - 32
        x: 16
        actions: list.actions
        viewer: list.viewer
    }

    delegate: DelegateChooser {
        role: "type"
        DelegateChoice { roleValue: "user"; Bubble {} }
        DelegateChoice { roleValue: "toolUse"; Bubble {} }
        DelegateChoice { roleValue: "error"; Bubble {} }
        DelegateChoice { Bubble {} }
    }
}
