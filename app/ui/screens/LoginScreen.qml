import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorval

// The route "/login": sign in, or create an account after accepting the terms.
Item {
    id: screen

    function _submit() {
        form.submit(emailField.text, passwordField.text, confirmationField.text)
    }
    function _toggleMode() { form.toggleMode() }
    function _openLegal() { Router.push("/legal") }

    LoginForm { id: form }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(400, screen.width - 48)
            x: (screen.width - width) / 2
            y: 24
            spacing: 12

            Item {
                objectName: "badge" // the product badge, size 110
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 110
                implicitHeight: 110
            }

            Label {
                objectName: "subtitle"
                Layout.alignment: Qt.AlignHCenter
                text: form.signUpMode ? "Créer votre compte" : "Votre assistant de gestion"
            }

            TextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                placeholderText: "Email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: passwordField.forceActiveFocus()
            }
            Label {
                objectName: "emailError"
                visible: text !== ""
                text: form.emailError
                color: "#B3261E"
            }

            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: "Mot de passe"
                    echoMode: form.passwordsShown ? TextInput.Normal : TextInput.Password
                    onAccepted: form.signUpMode ? confirmationField.forceActiveFocus() : screen._submit()
                }
                ToolButton {
                    objectName: "eyeButton"
                    text: form.passwordsShown ? "🙈" : "👁"
                    onClicked: form.passwordsShown = !form.passwordsShown
                }
            }
            Label {
                objectName: "passwordError"
                visible: text !== ""
                text: form.passwordError
                color: "#B3261E"
            }

            TextField {
                id: confirmationField
                objectName: "confirmationField"
                visible: form.signUpMode
                Layout.fillWidth: true
                placeholderText: "Confirmer le mot de passe"
                echoMode: form.passwordsShown ? TextInput.Normal : TextInput.Password
                onAccepted: screen._submit()
            }
            Label {
                objectName: "confirmationError"
                visible: form.signUpMode && text !== ""
                text: form.confirmationError
                color: "#B3261E"
            }

            RowLayout {
                visible: form.signUpMode
                CheckBox {
                    objectName: "termsBox"
                    checked: form.termsAccepted
                    onToggled: form.termsAccepted = checked
                }
                Label {
                    objectName: "termsText"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    text: "J'accepte les <u><a href=\"legal\">CGU/CGV et la Politique de confidentialité</a></u>"
                    onLinkActivated: screen._openLegal()
                }
            }
            Label {
                objectName: "termsError"
                visible: form.signUpMode && form.termsErrorShown
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Vous devez accepter les conditions pour créer un compte."
                color: "#B3261E"
            }

            Button {
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                enabled: !AuthProvider.isLoading
                text: AuthProvider.isLoading ? "" : (form.signUpMode ? "Créer le compte" : "Se connecter")
                onClicked: screen._submit()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: AuthProvider.isLoading
                    running: visible
                }
            }

            Rectangle {
                objectName: "errorBox"
                visible: AuthProvider.errorMessage !== ""
                Layout.fillWidth: true
                implicitHeight: errorText.implicitHeight + 24
                radius: 12
                color: "#F9DEDC"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    Label { text: "⚠"; color: "#410E0B" }
                    Label {
                        id: errorText
                        objectName: "errorText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: AuthProvider.errorMessage
                        color: "#410E0B"
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Label { text: form.signUpMode ? "Déjà un compte ?" : "Pas encore de compte ?" }
                Button {
                    objectName: "modeButton"
                    flat: true
                    text: form.signUpMode ? "Se connecter" : "Créer un compte"
                    onClicked: screen._toggleMode()
                }
            }

            Label {
                objectName: "footer"
                Layout.alignment: Qt.AlignHCenter
                font.pixelSize: 11
                opacity: 0.5
                text: "v0.4.0  ·  Données hébergées en France"
            }
        }
    }
}
