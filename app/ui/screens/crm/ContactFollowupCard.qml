import QtQuick
import QtQuick.Layouts
import Quorval

// The last contact and the follow-up date: with a date, its label (in the
// error colour once overdue) and the buttons to change or remove it;
// without one, "Définir une relance…". Tapping the line picks a date.
ContactSectionCard {
    id: card
    required property var pageState
    readonly property var contact: pageState.contact
    readonly property bool hasFollowup: !!contact && contact.nextFollowupUnix != null
    signal pickRequested()

    ContactLine {
        objectName: "lastContactLine"
        interactive: false
        iconName: "schedule"
        text: "Dernier contact : " + (card.contact ? card.contact.lastContactLabel : "")
    }
    Divider { Layout.fillWidth: true }
    ContactLine {
        objectName: "followupLine"
        iconName: "calendar_today"
        text: card.hasFollowup ? card.contact.followupLabel : "Définir une relance…"
        textColor: !card.hasFollowup ? Theme.outline
                 : card.pageState.followupOverdue ? Theme.error : Theme.tertiary
        textWeight: card.hasFollowup ? Font.Medium : Font.Normal
        iconColor: textColor
        trailingIconName: card.hasFollowup ? "" : "add"
        onTapped: card.pickRequested()
        IconButton {
            objectName: "editFollowupButton"
            visible: card.hasFollowup
            iconName: "edit"
            toolTip: "Modifier"
            onClicked: card.pickRequested()
        }
        IconButton {
            objectName: "clearFollowupButton"
            visible: card.hasFollowup
            iconName: "close"
            toolTip: "Supprimer la date"
            onClicked: card.pageState.clearFollowup()
        }
    }
}
