import QtQuick
import Quorval

// The conversation's list of bubbles, one MessageBubble per message of
// `model` (a ChatMessageModel); `actions` and `viewer` go to every bubble.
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
    delegate: MessageBubble {
        width: ListView.view.width - 32
        x: 16
        actions: list.actions
        viewer: list.viewer
    }
}
