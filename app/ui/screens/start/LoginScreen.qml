import QtQuick
import QtQuick.Layouts
import Quorval

// The route "/login": sign in, or create an account after accepting the
// terms. The form's state and checks live in LoginForm; the attempt itself
// is the account holder's, whose error text shows in the red box.
Rectangle {
    id: screen
    objectName: "loginScreen"
    color: Theme.surface

    function _submit() {
        form.submit(emailField.text, passwordField.text, confirmationField.text)
    }
    function _toggleMode() { form.toggleMode() }
    function _openLegal() { Router.push("/legal") }

    LoginForm { id: form }

    // The cursor starts in the e-mail field.
    Component.onCompleted: emailField.forceActiveFocus()

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(400, screen.width - 48)
            x: (screen.width - width) / 2
            // Centred while the window is tall enough, from the top otherwise.
            y: Math.max(32, (flick.height - implicitHeight) / 2)
            spacing: 0

            PelumarBadge {
                objectName: "badge"
                Layout.alignment: Qt.AlignHCenter
            }

            Text {
                objectName: "subtitle"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                text: form.signUpMode ? "Créer votre compte" : "Votre assistant de gestion"
                font: Typography.titleMedium
                color: Theme.onSurfaceVariant
            }

            OutlinedTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                Layout.topMargin: 32
                label: "Email"
                leadingIconName: "mail"
                errorText: form.emailError
                field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: passwordField.forceActiveFocus()
            }

            OutlinedTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.topMargin: 16
                label: "Mot de passe"
                leadingIconName: "lock"
                errorText: form.passwordError
                echoMode: form.passwordsShown ? TextInput.Normal : TextInput.Password
                field.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: form.signUpMode ? confirmationField.forceActiveFocus() : screen._submit()
                trailingItem: IconButton {
                    objectName: "eyeButton"
                    // Crossed eye while the passwords are shown, open eye while hidden.
                    iconName: form.passwordsShown ? "visibility_off" : "visibility"
                    iconFilled: false
                    text: form.passwordsShown ? "Masquer le mot de passe" : "Afficher le mot de passe"
                    // A click leaves the cursor in the field; Tab goes from field to field.
                    focusPolicy: Qt.NoFocus
                    onClicked: form.passwordsShown = !form.passwordsShown
                }
            }

            OutlinedTextField {
                id: confirmationField
                objectName: "confirmationField"
                visible: form.signUpMode
                Layout.fillWidth: true
                Layout.topMargin: 16
                label: "Confirmer le mot de passe"
                leadingIconName: "lock"
                errorText: form.confirmationError
                echoMode: form.passwordsShown ? TextInput.Normal : TextInput.Password
                field.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: screen._submit()
            }

            RowLayout {
                visible: form.signUpMode
                Layout.fillWidth: true
                Layout.topMargin: 8
                // The box's 40-pixel touch area lines up its box with the fields' text.
                Layout.leftMargin: -11
                spacing: 0

                Checkbox {
                    id: termsBox
                    objectName: "termsBox"
                    checked: form.termsAccepted
                    onToggled: form.termsAccepted = checked
                    Accessible.name: "J'accepte les CGU/CGV et la Politique de confidentialité"
                }
                Label {
                    id: termsText
                    objectName: "termsText"
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: "J'accepte les <a href=\"legal\"><u>CGU/CGV et la Politique de confidentialité</u></a>"
                    onLinkActivated: screen._openLegal()
                    // The link opens the notice; the rest of the sentence ticks the box.
                    activeFocusOnTab: true
                    Keys.onReturnPressed: screen._openLegal()
                    Keys.onEnterPressed: screen._openLegal()
                    Accessible.role: Accessible.Link
                    Accessible.name: "CGU/CGV et la Politique de confidentialité"
                    TapHandler {
                        onTapped: (point) => {
                            if (termsText.linkAt(point.position.x, point.position.y) === "")
                                form.termsAccepted = !form.termsAccepted
                        }
                    }
                    HoverHandler {
                        cursorShape: termsText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -2
                        radius: 4
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.secondary
                        visible: termsText.activeFocus
                    }
                }
            }

            Text {
                objectName: "termsError"
                visible: form.signUpMode && form.termsErrorShown
                Layout.fillWidth: true
                Layout.leftMargin: 16
                wrapMode: Text.Wrap
                text: "Vous devez accepter les conditions pour créer un compte."
                font: Typography.bodySmall
                color: Theme.error
            }

            FilledButton {
                id: submitButton
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: 52
                radius: 14
                font: Typography.titleMedium
                enabled: !AuthProvider.isLoading
                text: AuthProvider.isLoading ? "" : (form.signUpMode ? "Créer le compte" : "Se connecter")
                onClicked: screen._submit()
                Keys.onReturnPressed: screen._submit()
                Keys.onEnterPressed: screen._submit()

                CircularProgress {
                    objectName: "submitProgress"
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    strokeWidth: 2.5
                    color: "white"
                    visible: AuthProvider.isLoading
                }
            }

            Rectangle {
                objectName: "errorBox"
                visible: AuthProvider.errorMessage !== ""
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: errorRow.implicitHeight + 24
                radius: 12
                color: Theme.errorContainer

                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "error"
                        filled: false
                        size: 20
                        color: Theme.onErrorContainer
                    }
                    Text {
                        id: errorText
                        objectName: "errorText"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: AuthProvider.errorMessage
                        font: Typography.bodyMedium
                        color: Theme.onErrorContainer
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                spacing: 0
                Text {
                    objectName: "modeQuestion"
                    text: form.signUpMode ? "Déjà un compte ?" : "Pas encore de compte ?"
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                TextButton {
                    objectName: "modeButton"
                    text: form.signUpMode ? "Se connecter" : "Créer un compte"
                    onClicked: screen._toggleMode()
                }
            }

            Text {
                objectName: "footer"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                text: "v" + LegalInfo.version + "  ·  Données hébergées en France"
                font: Typography.bodySmall
                color: Theme.onSurface
                opacity: 0.5
            }
        }
    }
}
