import QtQuick
import QtQuick.Layouts
import Quorval

// The active observations: a headline (alerts to handle when one is
// critical, points to watch otherwise) with "Tout ignorer", then one card
// per finding, in the engine's order. A card opens its route; its close
// button hides the finding for the rest of the day.
Item {
    id: panel
    objectName: "observationPanel"
    property HomeScreenState homeState
    readonly property var observations: ObservationProvider.active
    readonly property bool critical: ObservationProvider.hasCritical
    readonly property color headColor: critical ? Theme.error : "#E65100"

    visible: observations.length > 0
    clip: true
    // The height follows the cards over 300 ms.
    implicitHeight: content.implicitHeight
    Behavior on implicitHeight {
        NumberAnimation { duration: Motion.scaled(300); easing.type: Easing.InOutQuad }
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: panel.critical ? "error_outline" : "info"; filled: false; size: 20; color: panel.headColor }
            Text {
                objectName: "observationHeadline"
                Layout.fillWidth: true
                text: panel.homeState.observationHeadline
                font.family: Typography.titleSmall.family
                font.pixelSize: Typography.titleSmall.pixelSize
                font.bold: true
                color: panel.headColor
            }
            TextButton {
                objectName: "dismissAllButton"
                text: "Tout ignorer"
                onClicked: ObservationProvider.dismissAll()
            }
        }

        Repeater {
            model: panel.observations
            delegate: Rectangle {
                id: card
                required property var modelData
                required property int index
                objectName: "observationCard" + index
                readonly property var obs: modelData
                readonly property color accent: obs.accentColorOf(Theme.error, Theme.primary)
                Layout.fillWidth: true
                implicitHeight: cardRow.implicitHeight + 24
                radius: 12
                color: obs.bgColorOf(Theme.errorContainer, Theme.error, Theme.primaryContainer, Theme.primary)
                border.color: obs.borderColorOf(Theme.error, Theme.primary)
                border.width: 1

                MouseArea {
                    objectName: "observationOpen" + card.index
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Router.go(card.obs.route)
                }

                RowLayout {
                    id: cardRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 12
                    Rectangle {
                        width: 36
                        height: 36
                        radius: 18
                        color: Theme.alpha(card.accent, 0.12)
                        Icon { anchors.centerIn: parent; name: card.obs.icon; size: 20; color: card.accent }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "observationTitle"
                            Layout.fillWidth: true
                            text: card.obs.title
                            textFormat: Text.PlainText
                            font.family: Typography.bodyMedium.family
                            font.pixelSize: Typography.bodyMedium.pixelSize
                            font.bold: true
                            color: Theme.onSurface
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "observationDetail"
                            Layout.fillWidth: true
                            text: card.obs.detail
                            textFormat: Text.PlainText
                            font: Typography.bodySmall
                            color: Theme.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                    }
                    IconButton {
                        objectName: "observationDismiss" + card.index
                        iconName: "close"
                        toolTip: "Ignorer pour aujourd'hui"
                        implicitWidth: 32
                        implicitHeight: 32
                        onClicked: ObservationProvider.dismiss(card.obs.id)
                    }
                    Icon { name: "arrow_forward"; size: 18; color: card.accent }
                }
            }
        }
    }
}
