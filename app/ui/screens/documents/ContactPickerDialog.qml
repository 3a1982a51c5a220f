import QtQuick
import QtQuick.Layouts
import Quorval

// "Lier un contact CRM": the CRM's contacts with a search; chosen(contact)
// follows a tap on one, and the dialog closes. The close button and any
// other way of closing it choose nothing.
Dialog {
    id: dialog
    signal chosen(var contact)

    width: parent ? Math.min(480, parent.width - 48) : 480
    height: parent ? Math.min(560, parent.height - 48) : 560
    padding: 16

    ContactPickerModel { id: contacts; query: search.text }

    RowLayout {
        Layout.fillWidth: true
        Icon { name: "person_search"; size: 24; color: Theme.primary }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: "Lier un contact CRM"
            font: Typography.titleLarge
            color: Theme.onSurface
        }
        IconButton {
            objectName: "closeContactPicker"
            iconName: "close"
            text: "Fermer"
            onClicked: dialog.reject()
        }
    }

    OutlinedTextField {
        id: search
        objectName: "contactSearch"
        Layout.fillWidth: true
        leadingIconName: "search"
        placeholderText: "Rechercher un contact…"
        labelBackground: Theme.surfaceContainerHigh
        Component.onCompleted: forceActiveFocus()
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Text {
            objectName: "contactsEmpty"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: contacts.count === 0
            text: contacts.emptyText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Typography.bodyMedium
            color: Theme.onSurfaceVariant
        }

        ListView {
            objectName: "contactList"
            anchors.fill: parent
            visible: contacts.count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: contacts
            delegate: ListTile {
                id: tile
                required property var contact
                required property string displayName
                required property string subtitle
                required property string initial
                required property int index
                objectName: "contact" + index
                width: ListView.view.width
                leftPadding: 8
                text: displayName
                onClicked: { dialog.chosen(contact); dialog.accept() }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        radius: 18
                        color: Theme.primaryContainer
                        Text {
                            objectName: "contactInitial"
                            anchors.centerIn: parent
                            text: tile.initial
                            textFormat: Text.PlainText
                            font: Typography.titleMedium
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text {
                            Layout.fillWidth: true
                            text: tile.displayName
                            textFormat: Text.PlainText
                            font: Typography.bodyLarge
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: tile.subtitle !== ""
                            text: tile.subtitle
                            textFormat: Text.PlainText
                            font: Typography.bodyMedium
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
