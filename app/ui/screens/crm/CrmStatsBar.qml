import QtQuick
import QtQuick.Layouts
import Quorval

// The counts over all contacts: prospects, clients and, when some are due,
// the overdue follow-ups, as tinted pills in one scrollable row.
Flickable {
    id: bar
    // [{key, icon, label}]
    property var chips: []

    objectName: "statsBar"
    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function _colour(key) {
        return key === "clients" ? "#4CAF50" : key === "overdue" ? Theme.error : Theme.primary
    }

    Row {
        id: row
        spacing: 8
        Repeater {
            model: bar.chips
            Rectangle {
                id: chip
                required property var modelData
                readonly property color tint: bar._colour(modelData.key)
                objectName: "stat_" + modelData.key
                width: content.implicitWidth + 20
                height: 30
                radius: 15
                color: Theme.alpha(tint, 0.10)
                border.width: 1
                border.color: Theme.alpha(tint, 0.25)
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: chip.modelData.icon
                        size: 16
                        color: chip.tint
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "statLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.label
                        font.family: Typography.family
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: chip.tint
                    }
                }
            }
        }
    }
}
