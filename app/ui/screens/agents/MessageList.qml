import QtQuick
import Quorval

// The conversation's list of bubbles, one MessageBubble per message of
// `model` (a ChatMessageModel). Bubbles are made ahead of the view, a few
// screens above and below it (cacheBuffer), while the view is idle: a
// bubble made there is incubated in slices between frames instead of inside
// the frame that scrolls it into view. `actions` and `viewer` go to every
// bubble (MessageBubble).
ListView {
    id: list
    property var actions: null
    property var viewer: null

    spacing: 10
    topMargin: 16
    bottomMargin: 16
    clip: true
    reuseItems: true
    cacheBuffer: 1400
    delegate: MessageBubble {
        width: ListView.view.width - 32
        x: 16
        actions: list.actions
        viewer: list.viewer
    }
}
