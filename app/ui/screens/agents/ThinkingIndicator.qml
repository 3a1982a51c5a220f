import QtQuick
import QtQuick.Layouts
import Quorval

// Shown while a reply is awaited: a spinner and "Agent réfléchit…", or the
// progress of a collection ("Collecte en cours… 3/10 devis") over a thin
// bar, running without end while the progress has no value.
Rectangle {
    id: root
    // undefined when there is none
    property var detail
    property var value

    readonly property bool hasDetail: detail !== undefined && detail !== null && detail !== ""
    readonly property bool hasValue: value !== undefined && value !== null

    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Theme.surfaceContainerHigh

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 8
        RowLayout {
            spacing: 10
            CircularProgress {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                strokeWidth: 2
            }
            Text {
                objectName: "thinkingText"
                Layout.fillWidth: true
                text: root.hasDetail ? "Collecte en cours… " + root.detail : "Agent réfléchit…"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: 14
                font.italic: true
                color: Theme.onSurfaceVariant
            }
        }
        LinearProgress {
            objectName: "thinkingProgress"
            Layout.fillWidth: true
            visible: root.hasDetail
            indeterminate: !root.hasValue
            value: root.hasValue ? root.value : 0
        }
    }
}
