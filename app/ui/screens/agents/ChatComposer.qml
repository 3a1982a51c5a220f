import QtQuick
import QtQuick.Layouts
import Quorval

// The composer at the foot of the agents screen: the pending pictures above
// the controls (attach a file, attach pictures, the text field, the
// microphone, and send, or stop while the agents work). It shows and
// forwards; `actions` (the screen's AgentsScreenState) holds the text, the
// pictures and the dictation, and does the work.
Rectangle {
    id: root
    required property var actions
    readonly property bool enabledNow: actions.composerEnabled
    readonly property bool compact: actions.narrow

    function focusField(cursorToEnd) {
        field.field.forceActiveFocus()
        if (cursorToEnd)
            field.field.cursorPosition = field.field.length
    }

    implicitHeight: column.implicitHeight + 16
    color: Theme.surface

    Divider { anchors { left: parent.left; right: parent.right; top: parent.top } }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
        spacing: 6

        ListView {
            objectName: "pendingImages"
            Layout.fillWidth: true
            Layout.preferredHeight: 68
            visible: root.actions.pendingImages.length > 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: root.actions.pendingImages
            delegate: Item {
                required property int index
                required property var modelData
                objectName: "pendingImage" + index
                width: 68
                height: 68
                Image {
                    x: 0
                    y: 8
                    width: 60
                    height: 60
                    source: modelData.source
                    sourceSize: Qt.size(120, 120)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    clip: true
                }
                IconButton {
                    objectName: "removeImage" + index
                    anchors { right: parent.right; top: parent.top }
                    width: 22
                    height: 22
                    padding: 3
                    kind: "filled"
                    iconName: "close"
                    text: "Retirer l'image"
                    onClicked: root.actions.removeImage(index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.compact ? 0 : 4

            IconButton {
                objectName: "attachFileButton"
                Layout.alignment: Qt.AlignBottom
                enabled: root.enabledNow
                iconName: "attach_file"
                toolTip: "Joindre un fichier au sandbox"
                onClicked: root.actions.attachFile()
            }
            IconButton {
                objectName: "attachImageButton"
                Layout.alignment: Qt.AlignBottom
                enabled: root.enabledNow
                iconName: "image"
                iconFilled: false
                toolTip: "Joindre une image à analyser"
                onClicked: root.actions.attachImages()
            }
            OutlinedTextArea {
                id: field
                objectName: "composerField"
                Layout.fillWidth: true
                minimumLines: 1
                maximumLines: 5
                enabled: root.enabledNow
                highlighted: root.actions.listening
                placeholderText: root.actions.composerHint
                placeholderColor: root.actions.listening ? Theme.primary : Theme.onSurfaceVariant
                submitOnReturn: true
                text: root.actions.composerText
                onTextChanged: root.actions.composerText = text
                onSubmitted: root.actions.submitFromKeyboard()
            }
            Item {
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 40
                implicitHeight: 40
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.alpha(Theme.primary, 0.16)
                    opacity: root.actions.listening ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: Motion.scaled(200) } }
                }
                IconButton {
                    objectName: "micButton"
                    anchors.fill: parent
                    enabled: root.enabledNow
                    iconName: root.actions.listening ? "mic" : "mic_none"
                    iconFilled: root.actions.listening
                    contentColor: root.actions.listening ? Theme.primary : Theme.onSurfaceVariant
                    toolTip: root.actions.listening ? "Arrêter l'écoute" : "Parler"
                    onClicked: root.actions.toggleVoice()
                }
            }
            IconButton {
                objectName: "stopButton"
                Layout.alignment: Qt.AlignBottom
                visible: root.actions.thinking
                kind: "filled"
                iconName: "stop"
                containerColor: Theme.error
                contentColor: Theme.onError
                toolTip: "Arrêter"
                onClicked: root.actions.stop()
            }
            IconButton {
                objectName: "sendButton"
                Layout.alignment: Qt.AlignBottom
                visible: !root.actions.thinking
                enabled: root.enabledNow
                kind: "filled"
                iconName: "send"
                toolTip: "Envoyer"
                onClicked: root.actions.send()
            }
        }
    }
}
