import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/crm/:id": one contact's page (ContactDetailState holds it).
// Under a header coloured by the status, which collapses into the title bar
// as the page scrolls and stretches when it is pulled: the actions (call,
// e-mail, new quote, status), the coordinates, the follow-up date, the
// notes, the business fields, the linked quotes and invoices and the
// exchanges. The status, the follow-up date and the notes change in place;
// the contact form and the interaction dialog open from here; every change
// is followed by a reload of the contact.
Rectangle {
    id: screen
    objectName: "contactDetailScreen"
    property var routeArguments: ({})
    color: Theme.surface

    ContactDetailState {
        id: page
        contactId: screen.routeArguments.contactId !== undefined ? screen.routeArguments.contactId : ""
        onMessage: (text, tone, durationMs) => snack.showTone(text, tone, durationMs)
        onCloseRequested: Router.pop()
    }

    readonly property var contact: page.contact
    readonly property real expandedHeight: 200
    readonly property real barHeight: 64

    function _createDevis() {
        Router.go("/devis/new", { type_doc: "devis", contact: page.contact })
    }
    function _pickFollowup() {
        const range = page.followupPicker()
        datePicker.openOn(range.initial, range.first, range.last)
    }
    function _editContact() {
        formComponent.createObject(screen, { contact: page.contact }).open()
    }
    function _addInteraction() {
        const dialog = interactionComponent.createObject(screen, { contact: page.contact })
        dialog.open()
        return dialog
    }
    function _confirmDelete() {
        deleteDialog.text = "« " + page.contact.displayName + " » sera définitivement supprimé."
        deleteDialog.open()
    }

    // Loading, not found, or a first load that failed: a plain title bar.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !page.hasContact

        TopAppBar {
            Layout.fillWidth: true
            title: page.loading ? "" : "Contact"
            showBack: true
            onBack: Router.pop()
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            CircularProgress {
                objectName: "pageLoading"
                anchors.centerIn: parent
                visible: page.loading
            }
            Text {
                textFormat: Text.PlainText
                objectName: "notFoundText"
                anchors.centerIn: parent
                visible: !page.loading && page.notFound
                text: "Contact introuvable."
                font: Typography.bodyLarge
                color: Theme.onSurfaceVariant
            }
            EmptyState {
                objectName: "loadErrorState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                visible: !page.loading && !page.notFound && page.loadError !== ""
                iconName: "cloud_off"
                title: "Impossible de charger le contact"
                text: page.loadError
                actionText: "Réessayer"
                actionIconName: "refresh"
                onAction: page.reload()
            }
        }
    }

    // The contact's page.
    Flickable {
        id: flick
        objectName: "contactFlick"
        anchors.fill: parent
        visible: page.hasContact
        contentWidth: width
        contentHeight: column.implicitHeight + screen.expandedHeight + 96
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        ColumnLayout {
            id: column
            y: screen.expandedHeight + 16
            x: Math.max(16, (flick.width - width) / 2)
            width: Math.min(flick.width - 32, 760)
            spacing: 12

            ContactActionRow {
                Layout.fillWidth: true
                pageState: page
                onQuoteRequested: screen._createDevis()
            }
            ContactCoordCard {
                objectName: "coordCard"
                Layout.fillWidth: true
                visible: page.showsCoordinates
                pageState: page
            }
            ContactFollowupCard {
                objectName: "followupCard"
                Layout.fillWidth: true
                pageState: page
                onPickRequested: screen._pickFollowup()
            }
            ContactNotesCard {
                objectName: "notesCard"
                Layout.fillWidth: true
                pageState: page
            }
            ContactExtraCard {
                objectName: "extraCard"
                Layout.fillWidth: true
                visible: page.hasExtra && page.extraLines.length > 0
                pageState: page
            }
            ContactDocumentsCard {
                objectName: "documentsCard"
                Layout.fillWidth: true
                pageState: page
                onQuoteRequested: screen._createDevis()
            }
            ContactTimeline {
                objectName: "timeline"
                Layout.fillWidth: true
                pageState: page
                onAddRequested: screen._addInteraction()
            }
        }
    }

    // The collapsing header over the page: as high as the page is scrolled
    // back, never lower than the title bar; pulled down, it stretches.
    Item {
        id: header
        objectName: "contactHeader"
        visible: page.hasContact
        width: parent.width
        height: Math.max(screen.barHeight, screen.expandedHeight - flick.contentY)
        readonly property real reveal: Math.min(1, Math.max(0, (height - screen.barHeight - 40) / (screen.expandedHeight - screen.barHeight - 40)))

        ContactHeader {
            anchors.fill: parent
            pageState: page
            reveal: header.reveal
        }
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: screen.barHeight
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4
            IconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                text: "Retour"
                contentColor: "white"
                onClicked: Router.pop()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    objectName: "contactTitle"
                    Layout.fillWidth: true
                    text: screen.contact ? screen.contact.displayName : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Typography.titleLarge.family
                    font.pixelSize: Typography.titleLarge.pixelSize
                    font.bold: true
                    color: "white"
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "contactCompany"
                    Layout.fillWidth: true
                    visible: !!screen.contact && screen.contact.company !== ""
                    text: screen.contact ? screen.contact.company : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Typography.bodySmall
                    color: Theme.alpha("white", 0.8)
                }
            }
            IconButton {
                objectName: "editContactButton"
                iconName: "edit"
                toolTip: "Modifier"
                contentColor: "white"
                onClicked: screen._editContact()
            }
            IconButton {
                objectName: "deleteContactButton"
                iconName: "delete"
                toolTip: "Supprimer"
                contentColor: "white"
                enabled: !page.deleting
                onClicked: screen._confirmDelete()
            }
        }
    }

    FloatingActionButton {
        objectName: "interactionFab"
        visible: page.hasContact
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add_comment"
        text: "Interaction"
        onClicked: screen._addInteraction()
    }

    SnackBar { id: snack; objectName: "snackBar" }

    DatePickerDialog {
        id: datePicker
        objectName: "followupPicker"
        helpText: "Date de suivi"
        onPicked: unixSeconds => page.setFollowup(unixSeconds)
    }

    ConfirmDeleteDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "Supprimer le contact ?"
        onAccepted: page.deleteContact()
    }

    Component {
        id: formComponent
        CrmContactFormDialog {
            onSaved: message => snack.showTone(message, "success", 2000)
            onFailed: message => snack.showTone(message, "", 4000)
            onClosed: {
                page.reload()
                destroy()
            }
        }
    }
    Component {
        id: interactionComponent
        CrmAddInteractionDialog {
            onFailed: message => snack.showTone(message, "", 4000)
            onClosed: {
                page.reload()
                destroy()
            }
        }
    }
}
