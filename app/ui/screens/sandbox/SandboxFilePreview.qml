import QtQuick
import QtQuick.Layouts
import Quorval

// The preview page of one sandbox file, over the explorer: its name, a
// download action, and its content as SandboxPreview tells: a picture that
// pans and zooms, a web page, Markdown, JSON or plain text (a CSV file shows
// as its text).
Rectangle {
    id: page
    objectName: "previewScreen"
    property var file: ({ path: "", name: "", iconType: "text" })
    signal back()
    signal download(string path, string name, var requester)
    color: Theme.surface

    SandboxPreview {
        id: preview
        path: page.file.path
        name: page.file.name
        iconType: page.file.iconType
        Component.onCompleted: load()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopAppBar {
            Layout.fillWidth: true
            title: page.file.name
            showBack: true
            onBack: page.back()
            actions: [
                IconButton {
                    objectName: "previewDownload"
                    iconName: "download"
                    toolTip: "Télécharger"
                    onClicked: page.download(page.file.path, page.file.name, page)
                }
            ]
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "previewLoading"
                anchors.centerIn: parent
                visible: preview.kind === "loading"
                spacing: 16
                CircularProgress { Layout.alignment: Qt.AlignHCenter }
                Text {
                    text: "Chargement du fichier…"
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            ColumnLayout {
                objectName: "previewError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: preview.kind === "error"
                spacing: 16
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error"
                    filled: false
                    size: 48
                    color: Theme.error
                }
                Text {
                    objectName: "previewErrorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: preview.errorText
                    textFormat: Text.PlainText
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
                TonalButton {
                    objectName: "previewRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Réessayer"
                    iconName: "refresh"
                    onClicked: preview.load()
                }
            }

            // A message alone in the middle: an empty file, a picture that
            // cannot be shown, a kind of file without a preview.
            ColumnLayout {
                objectName: "previewMessage"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: ["empty", "imageError", "unavailable"].indexOf(preview.kind) >= 0
                         || (preview.kind === "image" && picture.status === Image.Error)
                spacing: 12
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    visible: preview.kind === "unavailable"
                    name: "hide_image"
                    filled: false
                    size: 48
                    color: Theme.outline
                }
                Text {
                    objectName: "previewMessageText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: preview.kind === "empty" ? "Fichier vide."
                        : preview.kind === "unavailable" ? "Aucun aperçu disponible pour ce type de fichier."
                        : preview.kind === "image" ? "⚠️ Impossible d'afficher cette image."
                        : preview.text
                    font: Typography.bodyLarge
                    color: Theme.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    visible: preview.kind === "unavailable"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Téléchargez-le ou ouvrez-le pour le consulter."
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            Flickable {
                id: imageArea
                objectName: "previewImage"
                anchors.fill: parent
                visible: preview.kind === "image" && picture.status !== Image.Error
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                property real zoom: 1
                readonly property real fitted: picture.implicitWidth > 0
                    ? Math.min(1, width / picture.implicitWidth, height / picture.implicitHeight) : 1
                contentWidth: Math.max(width, picture.implicitWidth * fitted * zoom)
                contentHeight: Math.max(height, picture.implicitHeight * fitted * zoom)

                function zoomBy(factor) { zoom = Math.max(0.5, Math.min(8, zoom * factor)) }

                Image {
                    id: picture
                    objectName: "previewPicture"
                    source: preview.kind === "image" ? preview.imageSource : ""
                    width: implicitWidth * imageArea.fitted * imageArea.zoom
                    height: implicitHeight * imageArea.fitted * imageArea.zoom
                    x: (imageArea.contentWidth - width) / 2
                    y: (imageArea.contentHeight - height) / 2
                    smooth: true
                    mipmap: true
                    asynchronous: true
                }
                WheelHandler {
                    onWheel: event => imageArea.zoomBy(event.angleDelta.y > 0 ? 1.15 : 1 / 1.15)
                }
                PinchHandler {
                    target: null
                    onActiveScaleChanged: (delta) => imageArea.zoomBy(delta)
                }
            }
            Row {
                anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
                visible: imageArea.visible
                spacing: 8
                IconButton {
                    objectName: "zoomOut"
                    kind: "tonal"
                    iconName: "zoom_out"
                    toolTip: "Réduire"
                    enabled: imageArea.zoom > 0.5
                    onClicked: imageArea.zoomBy(1 / 1.5)
                }
                IconButton {
                    objectName: "zoomIn"
                    kind: "tonal"
                    iconName: "zoom_in"
                    toolTip: "Agrandir"
                    enabled: imageArea.zoom < 8
                    onClicked: imageArea.zoomBy(1.5)
                }
            }

            Loader {
                objectName: "previewHtml"
                anchors.fill: parent
                // The web engine loads with the first HTML preview, not before.
                active: preview.kind === "html" && HtmlPreview.prepare()
                source: "SandboxHtmlView.qml"
                onLoaded: {
                    item.linkOpener = preview
                    item.html = preview.text
                }
            }

            Flickable {
                id: textArea
                objectName: "previewText"
                anchors.fill: parent
                anchors.bottomMargin: noticeBar.visible ? noticeBar.height : 0
                visible: ["text", "json", "markdown", "htmlSource"].indexOf(preview.kind) >= 0
                contentWidth: width
                contentHeight: (preview.kind === "markdown" ? markdownContent.implicitHeight
                                                            : textContent.implicitHeight) + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                TextEdit {
                    id: textContent
                    objectName: "previewTextContent"
                    x: 16
                    y: 16
                    width: textArea.width - 32
                    visible: preview.kind !== "markdown"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: preview.kind !== "markdown" ? preview.text : ""
                    font.family: preview.kind === "json" || preview.kind === "htmlSource" ? "monospace" : Typography.family
                    font.pixelSize: preview.kind === "json" ? 13 : 14
                    color: Theme.onSurface
                    selectionColor: Theme.primaryContainer
                    selectedTextColor: Theme.onPrimaryContainer
                }
                // Markdown in the conversation's styles.
                MarkdownView {
                    id: markdownContent
                    textObjectName: "previewMarkdownContent"
                    x: 16
                    y: 16
                    width: textArea.width - 32
                    visible: preview.kind === "markdown"
                    markdown: preview.kind === "markdown" ? preview.text : ""
                    onLinkActivated: link => preview.openLink(link)
                }
            }

            Rectangle {
                id: noticeBar
                objectName: "previewNotice"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                visible: preview.notice !== "" && preview.kind !== "loading"
                height: noticeText.implicitHeight + 16
                color: Theme.surfaceContainer
                Text {
                    id: noticeText
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.leftMargin: 16
                    wrapMode: Text.Wrap
                    text: preview.notice
                    textFormat: Text.PlainText
                    font: Typography.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
