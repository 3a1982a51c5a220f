import QtQuick
import QtQuick.Templates as T
import Quorval

// An assist chip (`checkable: false`) or a filter chip (`checkable: true`,
// a check mark and the secondary container when selected). 32 high. A
// label longer than `maximumTextWidth` (when set) ends in an ellipsis;
// `toolTip` shows while the pointer rests on it.
T.Button {
    id: chip
    property string iconName: ""
    property string toolTip: ""
    property real maximumTextWidth: 0

    implicitHeight: 32
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: leadingIcon.visible ? 8 : 16
    rightPadding: 16
    font: Typography.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    readonly property color shownContent: !enabled ? Theme.alpha(Theme.onSurface, 0.38)
                                        : checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant

    contentItem: Row {
        spacing: 8
        Icon {
            id: leadingIcon
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.checked || chip.iconName !== ""
            name: chip.checked ? "check" : chip.iconName
            size: 18
            color: chip.checked || !chip.enabled ? chip.shownContent : Theme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            // Rounded up: a text a fraction of a pixel narrower than itself is cut.
            width: chip.maximumTextWidth > 0 ? Math.min(Math.ceil(implicitWidth), chip.maximumTextWidth)
                                             : Math.ceil(implicitWidth)
            elide: Text.ElideRight
            text: chip.text
            textFormat: Text.PlainText
            font: chip.font
            color: chip.shownContent
        }
    }
    background: Rectangle {
        radius: 8
        color: chip.checked ? (chip.enabled ? Theme.secondaryContainer : Theme.alpha(Theme.onSurface, 0.12)) : "transparent"
        border.width: chip.checked ? 0 : 1
        border.color: chip.enabled ? Theme.outline : Theme.alpha(Theme.onSurface, 0.12)
        StateLayer { control: chip; tint: chip.shownContent }
        FocusRing { control: chip }
    }
    HoverToolTip {
        shown: chip.hovered && chip.toolTip !== ""
        text: chip.toolTip
    }
}
