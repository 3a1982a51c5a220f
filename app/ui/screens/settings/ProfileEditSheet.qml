import QtQuick
import QtQuick.Layouts
import Quorval

// The edit sheet of the business profile: every field of ProfileData in
// its section, the count of filled fields, the logo and the PDF's accent
// colour. "Enregistrer le profil" closes the sheet once the daemon stored
// the profile; a refused save keeps it open with what was typed.
BottomSheet {
    id: sheet
    signal savedProfile()
    // A message for the page's snack bar; tone "success", "error" or "".
    signal messageRequested(string text, string tone)

    objectName: "profileSheet"
    heightFraction: 0.95
    minFraction: 0.5
    maxFraction: 0.95

    property string saveError: ""

    ProfileForm {
        id: profileForm
        onSaved: { sheet.close(); sheet.savedProfile() }
        onFailed: message => { sheet.saveError = message; sheet.messageRequested(message, "") }
        onMessage: (text, tone) => sheet.messageRequested(text, tone)
    }

    readonly property var _counted: [userName.text, companyName.text, industry.text, location.text,
        description.text, preferences.text, keyContacts.text, siret.text, address.text, phone.text,
        emailPro.text, formeJuridique.text]
    readonly property int filled: profileForm.countFilled(_counted)

    function _save() {
        sheet.saveError = ""
        profileForm.save({
            user_name: userName.text, company_name: companyName.text, industry: industry.text,
            location: location.text, description: description.text, preferences: preferences.text,
            key_contacts: keyContacts.text, siret: siret.text, tva_intracom: tvaIntracom.text,
            tva_franchise: franchise.checked, address: address.text, phone: phone.text,
            email_pro: emailPro.text, forme_juridique: formeJuridique.text,
            mentions_legales: mentionsLegales.text
        })
    }

    component SectionHeader: Rectangle {
        id: banner
        property string emoji
        property string title
        property string subtitle
        Layout.fillWidth: true
        Layout.topMargin: 10
        implicitHeight: bannerRow.implicitHeight + 20
        radius: 10
        color: Theme.surfaceContainerHigh
        RowLayout {
            id: bannerRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 10
            Text { textFormat: Text.PlainText; text: banner.emoji; font.pixelSize: 20 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text { textFormat: Text.PlainText; text: banner.title; font.family: Typography.family; font.pixelSize: 14; font.weight: Font.Bold; color: Theme.onSurface }
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: banner.subtitle; font: Typography.bodySmall; color: Theme.onSurfaceVariant; wrapMode: Text.Wrap }
            }
        }
    }

    // A field of one line, its icon before it.
    component LineField: RowLayout {
        id: lineField
        property string key
        property string initial
        property alias text: input.text
        property string label
        property string iconName
        property string hint
        property string helper
        Layout.fillWidth: true
        spacing: 10
        Icon { Layout.alignment: Qt.AlignTop; Layout.topMargin: 16; name: lineField.iconName; size: 22; color: Theme.onSurfaceVariant }
        OutlinedTextField {
            id: input
            objectName: lineField.key + "Field"
            Layout.fillWidth: true
            label: lineField.label
            placeholderText: lineField.hint
            supportingText: lineField.helper
            labelBackground: Theme.surfaceContainerLow
            Component.onCompleted: text = lineField.initial
        }
    }

    // A field of several lines.
    component AreaField: RowLayout {
        id: areaField
        property string key
        property string initial
        property alias text: area.text
        property string label
        property string iconName
        property string hint
        property string helper
        property int lines: 3
        Layout.fillWidth: true
        spacing: 10
        Icon { Layout.alignment: Qt.AlignTop; Layout.topMargin: 16; name: areaField.iconName; size: 22; color: Theme.onSurfaceVariant }
        OutlinedTextArea {
            id: area
            objectName: areaField.key + "Field"
            Layout.fillWidth: true
            label: areaField.label
            placeholderText: areaField.hint
            supportingText: areaField.helper
            minimumLines: areaField.lines
            maximumLines: areaField.lines + 3
            labelBackground: Theme.surfaceContainerLow
            Component.onCompleted: text = areaField.initial
        }
    }

    // The header: what the profile is for, and the close button.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: headerColumn.implicitHeight + 24
        radius: 14
        color: Theme.primaryContainer
        ColumnLayout {
            id: headerColumn
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 6
            RowLayout {
                spacing: 10
                Icon { name: "business"; size: 22; color: Theme.onPrimaryContainer }
                Text {
                    Layout.fillWidth: true
                    text: "Mon profil entreprise"
                    font: Typography.titleMedium
                    color: Theme.onPrimaryContainer
                }
                IconButton {
                    objectName: "closeSheetButton"
                    iconName: "close"
                    toolTip: "Fermer"
                    contentColor: Theme.onPrimaryContainer
                    onClicked: sheet.close()
                }
            }
            Text {
                Layout.fillWidth: true
                text: "QUORVAL lit ces informations au début de chaque conversation pour personnaliser ses réponses à votre contexte métier : plus c'est détaillé, mieux c'est."
                font: Typography.bodySmall
                color: Theme.onPrimaryContainer
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        LinearProgress {
            Layout.fillWidth: true
            value: sheet.filled / 12
            color: sheet.filled === 12 ? "#388E3C" : Theme.primary
        }
        Text {
            objectName: "sheetCount"
            text: sheet.filled === 12 ? "✅ Complet" : sheet.filled + " / 12"
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: sheet.filled === 12 ? Font.DemiBold : Font.Normal
            color: sheet.filled === 12 ? "#388E3C" : Theme.onSurfaceVariant
        }
    }

    Flickable {
        objectName: "profileFields"
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 10

            SectionHeader { emoji: "👤"; title: "Identité"; subtitle: "Votre prénom et votre rôle" }
            LineField {
                id: userName; key: "user_name"; initial: profileForm.initialText("user_name"); label: "Votre prénom"; iconName: "person"
                hint: "ex : Julien"; helper: "QUORVAL vous appellera par ce prénom dans ses réponses."
            }

            SectionHeader { emoji: "🏢"; title: "Entreprise"; subtitle: "Votre contexte professionnel" }
            LineField { id: companyName; key: "company_name"; initial: profileForm.initialText("company_name"); label: "Nom de l'entreprise"; iconName: "business"; hint: "ex : Ateliers du Sud" }
            LineField {
                id: industry; key: "industry"; initial: profileForm.initialText("industry"); label: "Secteur d'activité"; iconName: "category"
                hint: "ex : Événementiel, Commerce, BTP, Artisanat…"
                helper: "QUORVAL adapte son vocabulaire et ses conseils à votre secteur."
            }
            LineField {
                id: location; key: "location"; initial: profileForm.initialText("location"); label: "Localisation"; iconName: "location_on"
                hint: "ex : Villeurbanne, Rhône (69)"
                helper: "Utile pour les recherches locales et le contexte géographique."
            }

            SectionHeader { emoji: "🎨"; title: "Personnalisation des documents"; subtitle: "Logo + couleur accent sur vos devis et factures" }
            LogoPickerTile {
                Layout.fillWidth: true
                source: profileForm.logoSource
                hasLogo: profileForm.hasLogo
                busy: profileForm.logoBusy
                onPickRequested: profileForm.pickLogo()
                onClearRequested: profileForm.clearLogo()
            }
            Text {
                Layout.topMargin: 4
                text: "Couleur accent des en-têtes"
                font: Typography.labelLarge
                color: Theme.onSurfaceVariant
            }
            PdfColorPicker {
                Layout.fillWidth: true
                form: profileForm
            }

            SectionHeader { emoji: "🧠"; title: "Ce qu'QUORVAL apprend de vous"; subtitle: "Plus c'est détaillé, meilleure est la personnalisation" }
            AreaField {
                id: description; key: "description"; initial: profileForm.initialText("description"); label: "Description de l'activité"; iconName: "description"; lines: 3
                hint: "ex : Nous organisons des événements corporate et mariages dans le Sud de la France, avec une équipe de 5 personnes…"
                helper: "Ce texte est injecté tel quel au début de chaque conversation. Soyez précis et concret : c'est votre contexte principal."
            }
            AreaField {
                id: preferences; key: "preferences"; initial: profileForm.initialText("preferences"); label: "Style de réponses souhaité"; iconName: "tune"; lines: 2
                hint: "ex : Réponses concises, toujours en français, ton professionnel mais accessible…"
                helper: "QUORVAL ajuste son ton et la longueur de ses réponses en conséquence."
            }
            AreaField {
                id: keyContacts; key: "key_contacts"; initial: profileForm.initialText("key_contacts"); label: "Contacts et partenaires clés"; iconName: "contacts"; lines: 3
                hint: "ex : Marie Roux, Chambre de métiers du Rhône (partenaire institutionnel)\nBois & Fils, fournisseur de panneaux et de quincaillerie"
                helper: "QUORVAL peut les mentionner ou les prioriser dans ses suggestions."
            }

            SectionHeader { emoji: "📄"; title: "Documents & Légal"; subtitle: "Mentions obligatoires sur vos devis et factures" }
            LineField {
                id: formeJuridique; key: "forme_juridique"; initial: profileForm.initialText("forme_juridique"); label: "Forme juridique"; iconName: "account_balance"
                hint: "ex : Auto-entrepreneur, SARL, SAS, EI…"; helper: "Affiché sous le nom d'entreprise sur vos documents."
            }
            AreaField {
                id: address; key: "address"; initial: profileForm.initialText("address"); label: "Adresse complète"; iconName: "home"; lines: 3
                hint: "ex : 12 rue de la Paix\n69100 Villeurbanne"; helper: "Adresse de facturation affichée sur les PDFs."
            }
            LineField { id: phone; key: "phone"; initial: profileForm.initialText("phone"); label: "Téléphone professionnel"; iconName: "phone"; hint: "ex : 06 12 34 56 78" }
            LineField { id: emailPro; key: "email_pro"; initial: profileForm.initialText("email_pro"); label: "Email professionnel"; iconName: "mail"; hint: "ex : contact@ateliers-du-sud.fr" }
            LineField {
                id: siret; key: "siret"; initial: profileForm.initialText("siret"); label: "SIRET / SIREN"; iconName: "badge"
                hint: "ex : 123 456 789 00012"; helper: "Obligatoire sur les factures (14 chiffres SIRET)."
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon { name: "receipt"; size: 22; color: Theme.onSurfaceVariant }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text { text: "Franchise en base de TVA"; font: Typography.bodyLarge; color: Theme.onSurface }
                    Text {
                        Layout.fillWidth: true
                        text: "Auto-entrepreneur / art. 293B CGI : la mention légale \"TVA non applicable\" sera ajoutée sur vos factures."
                        font: Typography.bodySmall
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                Switch {
                    id: franchise
                    objectName: "franchiseSwitch"
                    Accessible.name: "Franchise en base de TVA"
                    Component.onCompleted: checked = profileForm.initialFranchise()
                }
            }
            LineField {
                id: tvaIntracom; key: "tva_intracom"; initial: profileForm.initialText("tva_intracom"); visible: !franchise.checked
                label: "N° TVA intracommunautaire"; iconName: "euro"
                hint: "ex : FR12345678901"; helper: "Laisser vide si non assujetti à la TVA."
            }
            AreaField {
                id: mentionsLegales; key: "mentions_legales"; initial: profileForm.initialText("mentions_legales"); label: "Mentions légales (pied de page)"; iconName: "article"; lines: 3
                hint: "ex : RCS Lyon · Capital 1 000 € · En cas de retard de paiement, pénalités art. L441-10…"
                helper: "Texte libre affiché en bas de chaque PDF généré."
            }

            Text {
                objectName: "saveError"
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: sheet.saveError !== ""
                text: sheet.saveError
                textFormat: Text.PlainText
                font: Typography.bodyMedium
                color: Theme.error
                wrapMode: Text.Wrap
            }
            FilledButton {
                objectName: "saveProfileButton"
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 12
                busy: ProfileProvider.isSaving
                enabled: !ProfileProvider.isSaving
                iconName: "save"
                text: ProfileProvider.isSaving ? "Enregistrement…" : "Enregistrer le profil"
                onClicked: sheet._save()
            }
        }
    }
}
