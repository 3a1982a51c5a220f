import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A modal bottom sheet: slides up from the bottom edge with a drag handle,
// 28-pixel top corners on surfaceContainerLow, at most 640 wide; dragging
// it down or a press on the scrim closes it. It is as high as its content,
// or, given a `heightFraction`, that part of the window's height: dragging
// the handle then resizes it between `minFraction` and `maxFraction`, and
// well below the smallest it closes.
T.Drawer {
    id: sheet
    default property alias body: content.data
    property real heightFraction: -1
    property real minFraction: 0.4
    property real maxFraction: 0.95
    readonly property bool _resizable: heightFraction > 0

    // The sheet spans the window, so that the scrim covers it all; its panel
    // is at most 640 wide in the middle, and a press beside it closes it.
    readonly property real panelWidth: Math.min(640, width)
    readonly property real _side: (width - panelWidth) / 2

    parent: T.Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? parent.width : 640
    height: _resizable && parent ? parent.height * heightFraction
          : Math.min(implicitHeight, parent ? parent.height * 0.9 : implicitHeight)
    interactive: !_resizable
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    modal: true
    topPadding: 8
    leftPadding: _side + 24
    rightPadding: _side + 24
    bottomPadding: 24

    // A dark theme needs a deeper shade for the page behind to recede.
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, Theme.dark ? 0.6 : 0.32) }

    // The template moves the sheet only through these: they animate its
    // position (0 hidden, 1 shown).
    enter: Transition { NumberAnimation { duration: Motion.scaled(250); easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { duration: Motion.scaled(200); easing.type: Easing.InCubic } }

    background: Item {
        MouseArea {
            anchors.fill: parent
            onPressed: sheet.close()
        }
        Rectangle {
            x: sheet._side
            width: sheet.panelWidth
            height: parent.height
            color: Theme.surfaceContainerLow
            radius: 28
            // Square off the bottom corners.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
            // Presses on the panel itself keep the sheet open.
            MouseArea { anchors.fill: parent }
        }
    }

    contentItem: ColumnLayout {
        spacing: 16
        Item {
            objectName: "sheetHandle"
            Layout.fillWidth: true
            implicitHeight: 26
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 14
                width: 32
                height: 4
                radius: 2
                color: Theme.alpha(Theme.onSurfaceVariant, 0.4)
            }
            DragHandler {
                id: resize
                target: null
                enabled: sheet._resizable
                yAxis.enabled: true
                xAxis.enabled: false
                property real startFraction: 0
                property real wanted: 0
                onActiveChanged: {
                    if (active)
                        startFraction = sheet.heightFraction
                    else if (wanted < sheet.minFraction - 0.1)
                        sheet.close()
                }
                onTranslationChanged: {
                    if (!active || !sheet.parent)
                        return
                    wanted = startFraction - translation.y / sheet.parent.height
                    sheet.heightFraction = Math.max(sheet.minFraction, Math.min(sheet.maxFraction, wanted))
                }
            }
        }
        ColumnLayout {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: sheet._resizable
            spacing: 8
        }
    }
}
