import QtQuick
import QtQuick.Layouts
import Quorval

// The contact page's actions: "Appeler" (with a phone), "Email" (with an
// address), "Devis" (a new quote for the contact), and the status button,
// whose menu lists the four statuses (the current one bold and checked).
RowLayout {
    id: row
    required property var pageState
    readonly property var contact: pageState.contact
    readonly property string status: contact ? contact.status : ""
    readonly property color statusColor: CrmStatus.color(status, Theme.primary, Theme.outline)
    signal quoteRequested()

    spacing: 8

    TonalButton {
        objectName: "callButton"
        visible: !!row.contact && row.contact.phone !== ""
        text: "Appeler"
        iconName: "phone"
        onClicked: row.pageState.call()
    }
    TonalButton {
        objectName: "emailButton"
        visible: !!row.contact && row.contact.email !== ""
        text: "Email"
        iconName: "email"
        onClicked: row.pageState.email()
    }
    TonalButton {
        objectName: "quoteButton"
        text: "Devis"
        iconName: "request_quote"
        onClicked: row.quoteRequested()
    }
    Item { Layout.fillWidth: true }
    OutlinedButton {
        id: statusButton
        objectName: "statusButton"
        text: CrmStatus.label(row.status)
        iconName: "arrow_drop_down"
        iconTrailing: true
        contentColor: row.statusColor
        borderColor: Theme.alpha(row.statusColor, 0.5)
        HoverToolTip {
            shown: statusButton.hovered
            text: "Changer le statut"
        }
        onClicked: statusMenu.open()

        Menu {
            id: statusMenu
            objectName: "statusMenu"
            y: statusButton.height
            Repeater {
                model: CrmStatus.options
                MenuItem {
                    id: item
                    required property var modelData
                    readonly property bool current: modelData.value === row.status
                    objectName: "statusItem_" + modelData.value
                    text: modelData.label
                    onTriggered: row.pageState.changeStatus(modelData.value)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 10
                            implicitHeight: 10
                            radius: 5
                            color: item.modelData.color
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: item.text
                            font.family: Typography.labelLarge.family
                            font.pixelSize: Typography.labelLarge.pixelSize
                            font.weight: item.current ? Font.Bold : Font.Normal
                            color: Theme.onSurface
                        }
                        Icon {
                            objectName: "statusCheck"
                            visible: item.current
                            name: "check"
                            size: 18
                            color: Theme.primary
                        }
                    }
                }
            }
        }
    }
}
