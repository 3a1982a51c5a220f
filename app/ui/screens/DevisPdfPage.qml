import QtQuick
import QtQuick.Layouts
import QtQuick.Pdf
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

    PdfDocument {
        id: pdfDocument
        source: pdfState.source
    }

    readonly property bool shown: pdfState.status === "ready" && pdfDocument.status === PdfDocument.Ready
    readonly property bool failed: pdfState.status === "error" || pdfDocument.status === PdfDocument.Error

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
                    text: "Page " + (Math.max(0, viewer.currentPage) + 1) + " / " + pdfDocument.pageCount
                    font: Typography.labelLarge
                    color: Theme.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "printButton"
                    iconName: "print"
                    toolTip: "Imprimer"
                    enabled: page.shown
                    onClicked: pdfState.print()
                }
                IconButton {
                    objectName: "shareButton"
                    iconName: "share"
                    toolTip: "Partager"
                    enabled: page.shown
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

            PdfMultiPageView {
                id: viewer
                objectName: "pdfViewer"
                anchors.fill: parent
                anchors.margins: 8
                visible: page.shown
                document: pdfDocument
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
