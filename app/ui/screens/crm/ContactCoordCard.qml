import QtQuick
import QtQuick.Layouts
import Quorval

// The contact's coordinates: its e-mail and phone (each opens the desktop's
// mail or telephone program) and its tags.
ContactSectionCard {
    id: card
    required property var pageState
    readonly property var contact: pageState.contact
    readonly property bool hasEmail: !!contact && contact.email !== ""
    readonly property bool hasPhone: !!contact && contact.phone !== ""
    readonly property bool hasTags: !!contact && contact.tags.length > 0

    ContactLine {
        objectName: "emailLine"
        visible: card.hasEmail
        iconName: "email"
        text: card.hasEmail ? card.contact.email : ""
        trailingIconName: "open_in_new"
        onTapped: card.pageState.email()
    }
    Divider { Layout.fillWidth: true; visible: card.hasEmail && card.hasPhone }
    ContactLine {
        objectName: "phoneLine"
        visible: card.hasPhone
        iconName: "phone"
        text: card.hasPhone ? card.contact.phone : ""
        trailingIconName: "open_in_new"
        onTapped: card.pageState.call()
    }
    Divider { Layout.fillWidth: true; visible: card.hasTags && (card.hasEmail || card.hasPhone) }
    Flow {
        Layout.fillWidth: true
        visible: card.hasTags
        spacing: 6
        Repeater {
            model: card.hasTags ? card.contact.tags : []
            Pill {
                required property string modelData
                objectName: "tag_" + modelData
                text: modelData
            }
        }
    }
}
