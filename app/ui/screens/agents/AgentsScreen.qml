import QtQuick
import QtQuick.Layouts
import Quorval

// The "Agent" tab: the conversation with the agents beside the panel of the
// daemon's sessions, inline on the side UiPrefsProvider names (280 wide) or,
// on a window narrower than 800, in a drawer from that side. ChatProvider
// and DaemonProvider hold the conversation and the sessions;
// AgentsScreenState runs the composer, the attachments, the dictation and
// the briefing; this file lays them out.
Rectangle {
    id: screen
    objectName: "agentsScreen"
    color: Theme.surface

    readonly property bool narrow: width < 800
    readonly property bool panelRight: UiPrefsProvider.sessionPanelRight
    property bool panelOpen: true

    AgentsScreenState {
        id: agentsState
        narrow: screen.narrow
        onSnackRequested: (text, durationMs) => snack.show(text, "", durationMs)
        onFocusComposerRequested: cursorToEnd => composer.focusField(cursorToEnd)
        onScrollToBottomRequested: screen.scrollToBottom()
    }

    Component.onCompleted: Qt.callLater(agentsState.checkBriefing)

    Connections {
        target: ChatProvider
        function onActionFailed(message) { snack.show("Erreur : " + message) }
        function onChanged() { screen.scrollToBottom() }
    }
    Connections {
        target: ChatProvider.messages
        function onRowsInserted() { screen.scrollToBottom() }
        function onDataChanged() { screen.scrollToBottom() }
        function onModelReset() { screen.scrollToBottom() }
    }

    // After the frame, the newest message comes into view; bubbles that
    // grow as they lay out keep it there until the user moves the list.
    property bool _following: true
    function scrollToBottom() {
        _following = true
        Qt.callLater(screen._scrollNow)
    }
    function _keepAtEnd() {
        if (_following && !scrollAnimation.running && messageList.visible)
            messageList.positionViewAtEnd()
    }
    function _scrollNow() {
        if (!messageList.visible || messageList.count === 0)
            return
        const from = messageList.contentY
        messageList.positionViewAtEnd()
        const to = messageList.contentY
        if (Math.abs(to - from) < 1)
            return
        messageList.contentY = from
        scrollAnimation.from = from
        scrollAnimation.to = to
        scrollAnimation.restart()
    }
    NumberAnimation {
        id: scrollAnimation
        target: messageList
        property: "contentY"
        duration: Motion.scaled(300)
        easing.type: Easing.OutCubic
        onFinished: messageList.positionViewAtEnd()
    }

    function selectSession(id) { ChatProvider.openSession(id) }
    function createSession() { ChatProvider.newSession() }
    function askRename(id, title) {
        renameDialog.sessionId = id
        renameField.text = title
        renameDialog.open()
    }
    function askClear(id, title) {
        clearDialog.sessionId = id
        clearDialog.text = "L'historique de « " + title + " » sera effacé. La session est conservée."
        clearDialog.open()
    }
    function askDelete(id, title) {
        deleteDialog.sessionId = id
        deleteDialog.text = "La conversation « " + title + " » sera définitivement supprimée."
        deleteDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "Agent QUORVAL"
            subtitle: DaemonProvider.isConnected ? DaemonProvider.currentSessionTitle : ""
            leading: [
                IconButton {
                    objectName: "drawerButton"
                    visible: screen.narrow && !screen.panelRight
                    iconName: "menu"
                    toolTip: "Historique des conversations"
                    onClicked: drawer.open()
                },
                IconButton {
                    objectName: "panelToggle"
                    visible: !screen.narrow && !screen.panelRight
                    iconName: screen.panelOpen ? "menu_open" : "menu"
                    toolTip: screen.panelOpen ? "Fermer l'historique" : "Historique des conversations"
                    onClicked: screen.panelOpen = !screen.panelOpen
                }
            ]
            actions: [
                Row {
                    objectName: "connectionChip"
                    spacing: 6
                    Layout.rightMargin: 8
                    readonly property color tint: DaemonProvider.isConnected ? (Theme.dark ? "#81C784" : "#2E7D32") : Theme.error
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: parent.tint
                    }
                    Text {
                        objectName: "connectionLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: DaemonProvider.isConnected ? "Connecté" : "Hors ligne"
                        textFormat: Text.PlainText
                        font: Typography.labelMedium
                        color: parent.tint
                    }
                },
                IconButton {
                    objectName: "newConversationButton"
                    enabled: DaemonProvider.isConnected
                    iconName: "add_comment"
                    iconFilled: false
                    toolTip: "Nouvelle conversation"
                    onClicked: screen.createSession()
                },
                IconButton {
                    objectName: "clearConversationButton"
                    enabled: ChatProvider.messages.count > 0
                    iconName: "cleaning_services"
                    iconFilled: false
                    contentColor: Theme.error
                    toolTip: "Effacer cette conversation"
                    onClicked: clearHistoryDialog.open()
                },
                IconButton {
                    objectName: "panelToggleRight"
                    visible: !screen.narrow && screen.panelRight
                    iconName: screen.panelOpen ? "menu_open" : "menu"
                    toolTip: screen.panelOpen ? "Fermer l'historique" : "Historique des conversations"
                    onClicked: screen.panelOpen = !screen.panelOpen
                },
                // A mouse cannot easily drag a drawer from the window's edge.
                IconButton {
                    objectName: "drawerButtonRight"
                    visible: screen.narrow && screen.panelRight
                    iconName: "history"
                    toolTip: "Historique des conversations"
                    onClicked: drawer.open()
                }
            ]
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            layoutDirection: screen.panelRight ? Qt.RightToLeft : Qt.LeftToRight

            // The inline panel: it slides open and shut.
            Item {
                id: inlinePanel
                objectName: "inlinePanel"
                visible: !screen.narrow && widthFactor > 0
                property real widthFactor: screen.panelOpen ? 1 : 0
                Behavior on widthFactor { NumberAnimation { duration: Motion.scaled(220); easing.type: Easing.InOutQuad } }
                Layout.fillHeight: true
                Layout.preferredWidth: 281 * widthFactor
                clip: true
                SessionPanel {
                    objectName: "sessionPanel"
                    width: 280
                    height: parent.height
                    x: screen.panelRight ? 1 : parent.width - 281
                    onSelected: id => screen.selectSession(id)
                    onCreateRequested: screen.createSession()
                    onRenameRequested: (id, title) => screen.askRename(id, title)
                    onClearRequested: (id, title) => screen.askClear(id, title)
                    onDeleteRequested: (id, title) => screen.askDelete(id, title)
                }
                Divider {
                    objectName: "panelDivider"
                    visible: screen.panelOpen
                    width: 1
                    height: parent.height
                    x: screen.panelRight ? 0 : parent.width - 1
                }
            }

            // The conversation, its composer, and files dropped on them.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Rectangle {
                        objectName: "disconnectedBanner"
                        Layout.fillWidth: true
                        visible: !DaemonProvider.isConnected
                        implicitHeight: bannerRow.implicitHeight + 16
                        color: Theme.errorContainer
                        RowLayout {
                            id: bannerRow
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 8 }
                            spacing: 12
                            Icon { name: "warning"; size: 20; color: Theme.onErrorContainer }
                            Text {
                                Layout.fillWidth: true
                                text: "Daemon non connecté. Lancez le daemon Rust et reconnectez."
                                wrapMode: Text.Wrap
                                font: Typography.bodyMedium
                                color: Theme.onErrorContainer
                            }
                            TextButton {
                                objectName: "reconnectButton"
                                text: "Reconnecter"
                                contentColor: Theme.onErrorContainer
                                onClicked: DaemonProvider.connectInBackground()
                            }
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        MessageList {
                            id: messageList
                            objectName: "messageList"
                            anchors.fill: parent
                            visible: count > 0
                            model: ChatProvider.messages
                            actions: agentsState
                            viewer: imageViewer
                            boundsBehavior: Flickable.StopAtBounds
                            onContentHeightChanged: Qt.callLater(screen._keepAtEnd)
                            onMovementEnded: screen._following = atYEnd
                        }

                        AgentsEmptyState {
                            objectName: "agentsEmptyState"
                            anchors.fill: parent
                            visible: messageList.count === 0
                            connected: DaemonProvider.isConnected
                            suggestions: agentsState.suggestions
                            onSuggestionPicked: index => agentsState.pickSuggestion(index)
                        }
                    }

                    ThinkingIndicator {
                        objectName: "thinkingIndicator"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.bottomMargin: 8
                        visible: ChatProvider.isThinking
                        detail: ChatProvider.currentProgressDetail
                        value: ChatProvider.currentProgressValue
                    }

                    ChatComposer {
                        id: composer
                        objectName: "composer"
                        Layout.fillWidth: true
                        actions: agentsState
                    }
                }

                DropArea {
                    id: dropArea
                    objectName: "fileDropArea"
                    anchors.fill: parent
                    // Like the attach buttons: not offline, not while the agents work.
                    enabled: agentsState.composerEnabled
                    onEntered: drag => drag.accepted = drag.hasUrls
                    onDropped: drop => {
                        agentsState.dropFiles(drop.urls)
                        drop.accept(Qt.CopyAction)
                    }
                }
                Rectangle {
                    objectName: "dropHighlight"
                    anchors { fill: parent; margins: 8 }
                    visible: dropArea.containsDrag
                    radius: 16
                    color: Theme.surface
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.alpha(Theme.primary, 0.08)
                        border.width: 2
                        border.color: Theme.primary
                    }
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 48
                        spacing: 8
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "upload"
                            size: 40
                            color: Theme.primary
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Déposez vos fichiers ici"
                            font: Typography.titleMedium
                            color: Theme.onSurface
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Les images sont jointes au message, les autres fichiers vont au sandbox."
                            font: Typography.bodyMedium
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    SideDrawer {
        id: drawer
        objectName: "sessionDrawer"
        edge: screen.panelRight ? Qt.RightEdge : Qt.LeftEdge
        interactive: screen.narrow
        SessionPanel {
            anchors.fill: parent
            color: "transparent"
            onSelected: id => { screen.selectSession(id); drawer.close() }
            onCreateRequested: { screen.createSession(); drawer.close() }
            onRenameRequested: (id, title) => screen.askRename(id, title)
            onClearRequested: (id, title) => screen.askClear(id, title)
            onDeleteRequested: (id, title) => screen.askDelete(id, title)
        }
    }
    // A drawer left open when the window widens gives way to the inline panel.
    onNarrowChanged: if (!narrow) drawer.close()

    Dialog {
        id: renameDialog
        objectName: "renameDialog"
        property string sessionId: ""
        title: "Renommer la session"
        onOpened: {
            renameField.field.forceActiveFocus()
            renameField.field.selectAll()
        }
        function confirm() {
            ChatProvider.renameSession(sessionId, renameField.text)
            close()
        }
        OutlinedTextField {
            id: renameField
            objectName: "renameField"
            Layout.fillWidth: true
            placeholderText: "Nom de la conversation"
            labelBackground: Theme.surfaceContainerHigh
            onAccepted: renameDialog.confirm()
        }
        buttons: [
            TextButton {
                objectName: "renameCancel"
                text: "Annuler"
                onClicked: renameDialog.close()
            },
            TextButton {
                objectName: "renameConfirm"
                text: "Renommer"
                onClicked: renameDialog.confirm()
            }
        ]
    }

    ConfirmDeleteDialog {
        id: clearDialog
        objectName: "clearSessionDialog"
        property string sessionId: ""
        title: "Vider le chat ?"
        confirmText: "Vider"
        confirmColor: Theme.dark ? "#FFB74D" : "#E65100"
        confirmContentColor: Theme.dark ? "#3E2000" : "white"
        onAccepted: ChatProvider.clearSession(sessionId)
    }

    ConfirmDeleteDialog {
        id: deleteDialog
        objectName: "deleteSessionDialog"
        property string sessionId: ""
        title: "Supprimer la session ?"
        onAccepted: ChatProvider.deleteSession(sessionId)
    }

    ConfirmDeleteDialog {
        id: clearHistoryDialog
        objectName: "clearHistoryDialog"
        title: "Effacer la conversation ?"
        text: "L'historique affiché sera supprimé.\nLa session reste disponible côté daemon."
        confirmText: "Effacer"
        onAccepted: ChatProvider.clearHistory()
    }

    ImageViewer { id: imageViewer; objectName: "imageViewer" }

    SnackBar { id: snack; objectName: "agentsSnack" }
}
