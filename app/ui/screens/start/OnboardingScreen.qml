import QtQuick
import QtQuick.Layouts
import Quorval

// The four pages that present the product to a first-time user, then the
// way to the login screen. "Passer" finishes from any page; the main button
// goes to the next page, and on the last one finishes. Pages can also be
// swiped, or turned with the arrow keys.
Rectangle {
    id: screen
    objectName: "onboardingScreen"
    color: Theme.surface
    focus: true

    readonly property var pages: [
        { icon: "smart_toy", color: "#5B6EF5",
          title: "Bienvenue dans Pelumar",
          body: "Votre assistant IA autonome taillé pour les indépendants et artisans. Il gère vos devis, factures, clients et tâches, pendant que vous travaillez." },
        { icon: "description", color: "#4A90D9",
          title: "Devis & Factures en 30 secondes",
          body: "Dites simplement \"Fais un devis pour Marie Dupont, 3 jours de peinture à 450 €\". L'agent crée le document, calcule la TVA et prépare le PDF." },
        { icon: "group", color: "#10B981",
          title: "CRM & Relances automatiques",
          body: "Pelumar connaît vos clients, suit vos factures impayées et vous rappelle qui relancer, sans que vous ayez à demander." },
        { icon: "rocket_launch", color: "#8B5CF6",
          title: "Prêt à démarrer",
          body: "Connectez-vous ou créez votre compte." }
    ]
    readonly property int currentIndex: pager.currentIndex
    readonly property color pageColor: pages[currentIndex].color
    readonly property bool lastPage: currentIndex > 2

    function _next() {
        if (lastPage)
            _finish()
        else
            pager.currentIndex = currentIndex + 1
    }

    // Remembers the onboarding as seen (a failed write is logged and the
    // user still goes on) and replaces the location with the login screen.
    function _finish() {
        OnboardingCache.markSeen()
        if (screen.visible)
            Router.go("/login")
    }

    Keys.onRightPressed: if (pager.currentIndex < pages.length - 1) pager.currentIndex += 1
    Keys.onLeftPressed: if (pager.currentIndex > 0) pager.currentIndex -= 1

    TextButton {
        objectName: "skipButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        z: 1
        text: "Passer"
        contentColor: Theme.outline
        onClicked: screen._finish()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 72
        anchors.bottomMargin: 32
        spacing: 0

        ListView {
            id: pager
            objectName: "pager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: Motion.scaled(350)
            highlightMoveVelocity: -1
            clip: true
            model: screen.pages
            currentIndex: 0

            delegate: Item {
                id: page
                required property var modelData
                required property int index
                width: pager.width
                height: pager.height

                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(page.width - 64, 480)
                    spacing: 0

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 100
                        height: 100
                        radius: 50
                        color: Theme.alpha(page.modelData.color, 0.12)
                        Icon {
                            anchors.centerIn: parent
                            name: page.modelData.icon
                            filled: false
                            size: 48
                            color: page.modelData.color
                        }
                    }
                    Text {
                        objectName: "pageTitle" + page.index
                        Layout.fillWidth: true
                        Layout.topMargin: 40
                        text: page.modelData.title
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: 28
                        font.weight: Font.ExtraBold
                        color: Theme.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        text: page.modelData.body
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font: Typography.bodyLarge
                        lineHeight: 1.6
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }

        Row {
            objectName: "dots"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            spacing: 8
            Repeater {
                model: screen.pages.length
                Rectangle {
                    required property int index
                    objectName: "dot" + index
                    readonly property bool current: index === screen.currentIndex
                    width: current ? 24 : 8
                    height: 8
                    radius: 4
                    color: current ? screen.pageColor : Theme.outlineVariant
                    Behavior on width { NumberAnimation { duration: Motion.scaled(300); easing.type: Easing.InOutQuad } }
                    Behavior on color { ColorAnimation { duration: Motion.scaled(300) } }
                }
            }
        }

        FilledButton {
            id: mainButton
            objectName: "nextButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 32
            Layout.preferredWidth: Math.min(screen.width - 48, 480)
            implicitHeight: 52
            radius: 14
            text: screen.lastPage ? "Commencer →" : "Suivant"
            containerColor: screen.pageColor
            contentColor: "#FFFFFF"
            font: Typography.titleMedium
            onClicked: screen._next()
            Behavior on containerColor { ColorAnimation { duration: Motion.scaled(300) } }
        }
    }
}
