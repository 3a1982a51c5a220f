import QtQuick
import QtQuick.Layouts
import Quorval

// The PDF of one document, over the editor or the preview: the daemon's PDF
// or, without one, the local layout (DevisPdfPageState decides), shown page
// after page at A4 with zoom, printing and sharing; the app bar's button
// saves the daemon's original (with its electronic-invoice data).
Rectangle {
    id: page
    objectName: "devisPdfPage"
    // The devisDocument shown.
    property var document: null
    signal back()
    color: Theme.surface

    DevisPdfPageState {
        id: pdfState
        document: page.document
        onMessage: (text, tone) => snack.showTone(text, tone, 4000)
        // Asked for when the page is first shown.
        Component.onCompleted: load()
    }

    readonly property bool shown: pdfState.status === "ready"
    readonly property bool failed: pdfState.status === "error"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: "PDF · " + (page.document ? page.document.numero : "")
            showBack: true
            onBack: page.back()
            actions: [
                CircularProgress {
                    objectName: "downloadIndicator"
                    visible: pdfState.downloading
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    strokeWidth: 3
                },
                IconButton {
                    objectName: "downloadButton"
                    visible: !pdfState.downloading
                    iconName: "download"
                    toolTip: "Télécharger le PDF original (avec Factur-X)"
                    onClicked: pdfState.downloadOriginal()
                }
            ]
        }

        // The viewer's action bar.
        Rectangle {
            objectName: "pdfActionBar"
            Layout.fillWidth: true
            implicitHeight: 48
            color: Theme.surfaceContainer
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                IconButton {
                    objectName: "zoomOutButton"
                    iconName: "zoom_out"
                    toolTip: "Réduire"
                    enabled: page.shown && viewer.renderScale > 0.5
                    onClicked: viewer.renderScale = Math.max(0.5, viewer.renderScale / 1.25)
                }
                Text {
                    objectName: "zoomText"
                    Layout.minimumWidth: 48
                    horizontalAlignment: Text.AlignHCenter
                    text: Math.round(viewer.renderScale * 100) + " %"
                    textFormat: Text.PlainText
                    font: Typography.labelLarge
                    color: Theme.onSurfaceVariant
                }
                IconButton {
                    objectName: "zoomInButton"
                    iconName: "zoom_in"
                    toolTip: "Agrandir"
                    enabled: page.shown && viewer.renderScale < 4
                    onClicked: viewer.renderScale = Math.min(4, viewer.renderScale * 1.25)
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "pageText"
                    visible: page.shown
                    text: "Page " + (viewer.currentPage + 1) + " / " + pdfState.pages.pageCount
                    textFormat: Text.PlainText
                    font: Typography.labelLarge
                    color: Theme.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "printButton"
                    iconName: "print"
                    toolTip: "Imprimer"
                    enabled: page.shown && !pdfState.busy
                    onClicked: pdfState.print()
                }
                IconButton {
                    objectName: "shareButton"
                    iconName: "share"
                    toolTip: "Partager"
                    enabled: page.shown && !pdfState.busy
                    onClicked: pdfState.share()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                anchors.fill: parent
                color: Theme.surfaceContainerHighest
            }

            // The pages one under the other, at A4, on a darker ground.
            ListView {
                id: viewer
                objectName: "pdfViewer"
                property real renderScale: 1
                readonly property int currentPage: Math.max(0, indexAt(width / 2, contentY + height / 3))
                anchors.fill: parent
                visible: page.shown
                clip: true
                cacheBuffer: 0
                spacing: 16
                topMargin: 16
                bottomMargin: 16
                boundsBehavior: Flickable.StopAtBounds
                // Zoomed in past the window's width, the pages pan sideways too.
                flickableDirection: Flickable.AutoFlickIfNeeded
                contentWidth: Math.max(width, 596 * renderScale + 32)
                model: page.shown ? pdfState.pages.pageCount : 0
                delegate: Item {
                    required property int index
                    readonly property size points: pdfState.pages.pagePointSize(index)
                    width: viewer.contentWidth
                    height: sheet.height
                    Shadow {
                        anchors.fill: sheet
                        radius: 2
                        level: 2
                    }
                    PdfPageItem {
                        id: sheet
                        objectName: "pdfPage" + parent.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.points.width * viewer.renderScale
                        height: parent.points.height * viewer.renderScale
                        pages: pdfState.pages
                        page: parent.index
                    }
                }
            }

            ColumnLayout {
                objectName: "pdfLoading"
                anchors.centerIn: parent
                visible: !page.shown && !page.failed
                spacing: 16
                CircularProgress { Layout.alignment: Qt.AlignHCenter }
                Text {
                    text: "Préparation du PDF…"
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            EmptyState {
                objectName: "pdfError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 440)
                visible: page.failed
                iconName: "error"
                title: "PDF indisponible"
                text: pdfState.errorText !== "" ? pdfState.errorText : "Le PDF ne peut pas être affiché."
            }
        }
    }

    // A page at its natural width, smaller when the window is narrow.
    onShownChanged: if (shown) viewer.renderScale = Math.max(0.5, Math.min(1.5, (viewer.width - 40) / 596))

    SnackBar { id: snack; objectName: "pdfSnack" }
}
