import QtQuick
import QtQuick.Layouts
import Quorval

// "Import / Export CRM": the menu of imports and exports, the preview of a
// read file's contacts, the import's progress and its summary, one view per
// stage of CrmImportExport, cross-faded. The daemon's import of a CSV or
// Excel file goes on on the screen (`daemonImport`), which closes this
// dialog when the upload begins. Snack bars are the screen's (`snackRequested`).
Dialog {
    id: dialog
    property CrmDaemonImport daemonImport: null
    signal snackRequested(string text, string tone, string action, int durationMs)

    objectName: "importExportDialog"
    width: parent ? Math.min(520, parent.width - 24) : 520
    padding: 20
    // The kit's close policy in every stage: closing it while contacts are
    // created stops nothing, the import goes on without the dialog (see
    // CrmImportExport::_import).
    onAboutToHide: io.dismiss()

    CrmImportExport {
        id: io
        onSnackRequested: (text, tone, action, ms) => dialog.snackRequested(text, tone, action, ms)
        onCloseRequested: dialog.close()
    }
    readonly property CrmImportExport controller: io

    // The content's height, within 620 with the padding and the window.
    readonly property real _maxBody: Math.min(620, parent ? parent.height - 48 : 620) - 40

    Item {
        id: stages
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(dialog._maxBody, shown.implicitHeight)
        readonly property Item shown: io.stage === "preview" ? preview
                                    : io.stage === "importing" ? importing
                                    : io.stage === "done" ? done : menu

        // --- menu -----------------------------------------------------
        ColumnLayout {
            id: menu
            width: parent.width
            spacing: 12
            opacity: stages.shown === menu ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.scaled(200) } }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon { name: "import_export"; size: 24; color: Theme.primary }
                Text {
                    Layout.fillWidth: true
                    text: "Import / Export CRM"
                    font: Typography.titleLarge
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "menuCloseButton"
                    iconName: "close"
                    toolTip: "Fermer"
                    onClicked: dialog.close()
                }
            }

            Rectangle {
                objectName: "errorBanner"
                Layout.fillWidth: true
                visible: io.error !== ""
                radius: 12
                color: Theme.errorContainer
                implicitHeight: bannerRow.implicitHeight + 20
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    Icon { name: "error"; size: 20; color: Theme.onErrorContainer }
                    Text {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        text: io.error
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.bodyMedium
                        color: Theme.onErrorContainer
                    }
                }
            }

            CircularProgress {
                objectName: "readingIndicator"
                Layout.alignment: Qt.AlignHCenter
                visible: io.reading
                implicitWidth: 32
                implicitHeight: 32
            }

            Text {
                text: "📥  Importer"
                font: Typography.titleSmall
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                CrmActionTile {
                    objectName: "pickVcardTile"
                    iconName: "badge"; title: "vCard (.vcf)"; subtitle: "iPhone, Outlook…"
                    active: !io.reading
                    onTapped: io.pickVcard()
                }
                CrmActionTile {
                    objectName: "pickSocialTile"
                    iconName: "group"; title: "LinkedIn CSV"; subtitle: "Connexions exportées"
                    active: !io.reading
                    onTapped: io.pickSocialCsv()
                }
                CrmActionTile {
                    objectName: "pickDaemonTile"
                    iconName: "table_chart"; title: "CSV / Excel"; subtitle: "Format QUORVAL"
                    active: !io.reading && dialog.daemonImport !== null && !dialog.daemonImport.running
                    onTapped: dialog.daemonImport.start(io)
                }
            }

            Divider { Layout.fillWidth: true; Layout.topMargin: 4; Layout.bottomMargin: 4 }

            Text {
                objectName: "exportHeading"
                text: io.exportHeading
                font: Typography.titleSmall
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                CrmActionTile {
                    objectName: "exportCsvTile"
                    iconName: "description"; title: "CSV"; subtitle: "Excel / Sheets"
                    active: io.contactCount > 0
                    onTapped: io.exportCsv()
                }
                CrmActionTile {
                    objectName: "exportVcfTile"
                    iconName: "contacts"; title: "vCard (.vcf)"; subtitle: "iPhone / Outlook"
                    active: io.contactCount > 0
                    onTapped: io.exportVcf()
                }
                CrmActionTile {
                    objectName: "copyCsvTile"
                    iconName: "content_copy"; title: "Copier CSV"; subtitle: "Presse-papier"
                    active: io.contactCount > 0
                    onTapped: io.copyCsv()
                }
            }
        }

        // --- preview --------------------------------------------------
        ColumnLayout {
            id: preview
            width: parent.width
            height: Math.min(implicitHeight, dialog._maxBody)
            spacing: 8
            opacity: stages.shown === preview ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.scaled(200) } }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                IconButton {
                    objectName: "previewBackButton"
                    iconName: "arrow_back"
                    toolTip: "Retour"
                    onClicked: io.backToMenu()
                }
                Text {
                    objectName: "previewTitle"
                    Layout.fillWidth: true
                    text: io.previewTitle
                    font: Typography.titleLarge
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                IconButton {
                    iconName: "close"
                    toolTip: "Fermer"
                    onClicked: dialog.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: io.candidates.duplicateCount > 0
                radius: 10
                color: Theme.alpha(Theme.tertiary, 0.12)
                implicitHeight: noticeRow.implicitHeight + 16
                RowLayout {
                    id: noticeRow
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8
                    Icon { name: "warning"; size: 18; color: Theme.tertiary }
                    Text {
                        objectName: "duplicateNotice"
                        Layout.fillWidth: true
                        text: io.duplicateNotice
                        wrapMode: Text.Wrap
                        font: Typography.bodyMedium
                        color: Theme.onSurface
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Checkbox {
                    objectName: "selectAllBox"
                    text: "Tout sélectionner"
                    checked: io.candidates.allSelected
                    // The model decides; the box only shows it.
                    onToggled: { io.candidates.toggleAll(); checked = Qt.binding(() => io.candidates.allSelected) }
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "selectionText"
                    text: io.selectionText
                    font: Typography.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }

            ListView {
                id: candidateList
                objectName: "candidateList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                Layout.minimumHeight: Math.min(contentHeight, 120)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: io.candidates
                delegate: CrmCandidateRow {
                    width: ListView.view.width
                    onToggled: io.candidates.toggle(index)
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                TextButton {
                    objectName: "cancelButton"
                    text: "Annuler"
                    onClicked: io.cancelPreview()
                }
                FilledButton {
                    objectName: "importButton"
                    text: io.importButtonText
                    iconName: "download"
                    enabled: io.candidates.selectedCount > 0
                    onClicked: io.startImport()
                }
            }
        }

        // --- importing ------------------------------------------------
        ColumnLayout {
            id: importing
            width: parent.width
            spacing: 14
            opacity: stages.shown === importing ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.scaled(200) } }

            Item { implicitHeight: 8 }
            CircularProgress {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 40
                implicitHeight: 40
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Import en cours…"
                font: Typography.titleMedium
                color: Theme.onSurface
            }
            LinearProgress {
                objectName: "importProgress"
                Layout.fillWidth: true
                indeterminate: io.total === 0
                value: io.total > 0 ? io.progress / io.total : 0
            }
            Text {
                objectName: "progressText"
                Layout.alignment: Qt.AlignHCenter
                text: io.progress + " / " + io.total
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
            }
            Item { implicitHeight: 8 }
        }

        // --- done -----------------------------------------------------
        ColumnLayout {
            id: done
            width: parent.width
            spacing: 10
            opacity: stages.shown === done ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.scaled(200) } }

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "check_circle"
                size: 48
                color: "#388E3C"
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Import terminé"
                font: Typography.titleLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "importedText"
                Layout.alignment: Qt.AlignHCenter
                text: io.importedText
                font: Typography.bodyLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "failedText"
                Layout.alignment: Qt.AlignHCenter
                visible: io.failedText !== ""
                text: io.failedText
                font: Typography.bodyMedium
                color: Theme.error
            }
            FilledButton {
                objectName: "doneCloseButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                text: "Fermer"
                onClicked: dialog.close()
            }
        }
    }
}
