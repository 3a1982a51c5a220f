import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// A modal dialog: 28-pixel corners on surfaceContainerHigh over a scrim,
// an optional icon, the title, the content, and the buttons put in
// `buttons` (TextButtons, right-aligned). Escape closes it.
T.Dialog {
    id: dialog
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string iconName: ""
    default property alias body: content.data
    property alias buttons: buttonRow.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(560, Math.max(280, parent.width - 48)) : 320
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 24

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.scaled(150) }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: Motion.scaled(200); easing.type: Easing.OutCubic }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.scaled(100) } }

    T.Overlay.modal: Rectangle { color: Theme.alpha(dialog.scheme.scrim, 0.32) }

    background: Item {
        Shadow { scheme: dialog.scheme; anchors.fill: parent; radius: 28; level: 3 }
        Rectangle { anchors.fill: parent; radius: 28; color: dialog.scheme.surfaceContainerHigh }
    }

    contentItem: ColumnLayout {
        spacing: 16
        Icon {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.iconName !== ""
            name: dialog.iconName
            size: 24
            color: dialog.scheme.secondary
        }
        Text {
            Layout.fillWidth: true
            visible: dialog.title !== ""
            text: dialog.title
            // Titles carry names typed elsewhere (a contact's, a template's).
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: dialog.iconName !== "" ? Text.AlignHCenter : Text.AlignLeft
            font: Typography.headlineSmall
            color: dialog.scheme.onSurface
        }
        ColumnLayout {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
        }
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            // Without buttons the content runs to the dialog's padding.
            visible: children.length > 0
            spacing: 8
        }
    }
}
