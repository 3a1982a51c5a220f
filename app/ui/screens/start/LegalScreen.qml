import QtQuick
import QtQuick.Layouts
import Quorval

// The legal notice: publisher, hosting and processors, terms of use,
// privacy policy, intellectual property and applicable law. The back arrow
// shows when the notice lies over another page.
Rectangle {
    id: screen
    objectName: "legalScreen"
    color: Theme.surface
    property bool canGoBack: Router.pages.count > 1

    TopAppBar {
        id: appBar
        objectName: "legalAppBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        title: "Mentions légales"
        showBack: screen.canGoBack
        color: list.contentY > 0 ? Theme.surfaceContainer : Theme.surface
        onBack: Router.pop()
    }

    Flickable {
        id: list
        objectName: "legalList"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            x: Math.max(20, (list.width - width) / 2)
            y: 20
            width: Math.min(list.width - 40, 760)
            spacing: 16

            // Header
            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 6
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "balance"
                    filled: false
                    size: 48
                    color: Theme.primary
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    text: "Mentions légales"
                    font.family: Typography.family
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: LegalInfo.appVersion
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Entrepreneur individuel · Droit français"
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.italic: true
                    color: Theme.onSurfaceVariant
                }
            }

            LegalSection {
                objectName: "sectionEditeur"
                iconName: "business"
                title: "Éditeur"
                items: [
                    { label: "Application", value: LegalInfo.appVersion },
                    { label: "Éditeur", value: LegalInfo.publisherName + " (entrepreneur individuel)" },
                    { label: "Adresse", value: LegalInfo.publisherAddress },
                    { label: "SIRET", value: LegalInfo.publisherSiret },
                    { label: "Contact", value: LegalInfo.publisherEmail },
                    { label: "Site web", value: LegalInfo.publisherWebsite }
                ]
            }

            LegalSection {
                iconName: "storage"
                title: "Hébergement & sous-traitants"
                items: [
                    { label: "Hébergement", value: "Vos données (CRM, devis, factures, trésorerie, fichiers) sont hébergées en France sur un serveur dédié :\n"
                                                  + LegalInfo.hostingCompany + ", " + LegalInfo.hostingAddress + ", " + LegalInfo.hostingPhone + "\n"
                                                  + "Chaque compte dispose d'un espace de stockage isolé." },
                    { label: "IA (LLM)", value: "API Google Gemini : " + LegalInfo.aiProviderCompany + "." },
                    { label: "Auth & BDD", value: "Firebase Authentication & Firestore : Google LLC (serveurs Europe)." },
                    { label: "Microsoft 365", value: LegalInfo.microsoftProviderCompany + ". Optionnel : utilisé uniquement si vous activez la connexion Microsoft 365." }
                ]
            }

            LegalSection {
                iconName: "gavel"
                title: "Conditions générales d'utilisation"
                body: "L'utilisation de l'application vaut acceptation des présentes conditions générales d'utilisation.\n\n"
                    + "QUORVAL est un assistant reposant sur l'intelligence artificielle, fourni en l'état. L'éditeur ne garantit ni l'exactitude, ni l'exhaustivité, ni l'adéquation à un usage particulier des réponses de l'IA ; l'utilisateur reste seul responsable des décisions qu'il prend sur leur fondement.\n\n"
                    + "L'éditeur ne saurait être tenu responsable des dommages directs ou indirects résultant de l'utilisation de l'application, d'interruptions du service ou d'incompatibilités avec d'autres systèmes.\n\n"
                    + "L'utilisation de l'application vaut également acceptation des conditions des services tiers qui y sont intégrés.\n\n"
                    + "L'éditeur peut modifier les présentes conditions à tout moment ; les utilisateurs en sont informés par e-mail ou par un avis dans l'application, et la poursuite de l'utilisation vaut acceptation.\n\n"
                    + "Tout comportement frauduleux ou abusif entraîne la fermeture immédiate du compte."
            }

            LegalSection {
                iconName: "privacy_tip"
                title: "Politique de confidentialité (RGPD)"
                body: "Responsable du traitement : " + LegalInfo.publisherName + ", " + LegalInfo.publisherAddress.replace("\n", ", ") + ", " + LegalInfo.publisherEmail + ".\n\n"
                    + "Données collectées : l'adresse e-mail de votre compte (création du compte avec Firebase Authentication) ; les données de profil que vous saisissez dans l'application (nom, entreprise) ; vos conversations avec l'IA, traitées par Google Gemini et non conservées par l'éditeur.\n\n"
                    + "Finalités : l'authentification et le fonctionnement du service. Aucune donnée n'est vendue ni cédée à des tiers à des fins commerciales.\n\n"
                    + "Durée de conservation : les données du compte sont conservées 3 ans après la fin du compte, pour les obligations comptables légales.\n\n"
                    + "Vos droits (articles 15 à 22 du RGPD) : accès, rectification, effacement, portabilité, opposition et limitation du traitement. Exercez-les en écrivant à " + LegalInfo.publisherEmail + " ; une réponse vous est apportée sous 30 jours.\n\n"
                    + "Vous pouvez introduire une réclamation auprès de la CNIL (Commission nationale de l'informatique et des libertés)."
            }

            LegalSection {
                iconName: "copyright"
                title: "Propriété intellectuelle"
                body: "Le nom QUORVAL, son logo, son interface et ses contenus sont la propriété exclusive de l'éditeur. Toute reproduction, représentation ou diffusion sans autorisation écrite préalable est interdite.\n\n"
                    + "Les bibliothèques open source utilisées restent soumises à leurs propres licences."
            }

            LegalSection {
                iconName: "balance"
                title: "Loi applicable & juridiction"
                body: "Les présentes mentions et conditions sont régies par le droit français. En cas de litige, une solution amiable est recherchée en priorité ; à défaut, le litige est porté devant le " + LegalInfo.publisherCourt + ".\n\n"
                    + "Les consommateurs résidant dans l'Union européenne peuvent recourir à la plateforme européenne de règlement en ligne des litiges."
            }

            // Footer
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 4
                Text {
                    objectName: "footerCopyright"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "© " + LegalInfo.currentYear + " " + LegalInfo.publisherName + " · QUORVAL"
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
                Text {
                    objectName: "footerUpdated"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Mentions légales en vigueur en " + LegalInfo.currentYear
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
