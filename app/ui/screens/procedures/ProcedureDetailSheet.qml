import QtQuick
import QtQuick.Layouts
import Quorval

// A procedure read in full: a sheet from the bottom of the window, opened
// at 0.7 of its height and dragged between 0.4 and 0.95, with the name, the
// actions (edit, delete, copy), the category and tags, then the content as
// written (selectable text, its Markdown marks shown as typed), fetched when
// the sheet opens (the list's preview when that fetch gives nothing).
BottomSheet {
    id: sheet
    required property string procedureId
    required property string name
    required property string category
    required property var tags
    required property string preview
    signal editRequested()
    signal deleteRequested()
    signal copyRequested(string text)

    objectName: "detailSheet"
    heightFraction: 0.7
    minFraction: 0.4
    maxFraction: 0.95

    ProcedureDetail { id: detail }
    Component.onCompleted: detail.load(procedureId)

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Text {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            text: sheet.name
            textFormat: Text.PlainText
            font.family: Typography.family
            font.pixelSize: 22
            font.weight: Font.Bold
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        IconButton {
            objectName: "sheetEditButton"
            iconName: "edit"
            toolTip: "Modifier"
            onClicked: { sheet.close(); sheet.editRequested() }
        }
        IconButton {
            objectName: "sheetDeleteButton"
            iconName: "delete"
            toolTip: "Supprimer"
            contentColor: Theme.error
            onClicked: { sheet.close(); sheet.deleteRequested() }
        }
        IconButton {
            objectName: "copyButton"
            iconName: "content_copy"
            toolTip: "Copier le contenu"
            enabled: detail.loaded
            onClicked: sheet.copyRequested(detail.content)
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 6
        Pill { text: sheet.category; accent: true }
        Repeater {
            model: sheet.tags || []
            Pill { required property string modelData; text: modelData }
        }
    }

    Divider { Layout.fillWidth: true; Layout.topMargin: 8 }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        CircularProgress {
            objectName: "contentLoading"
            anchors.centerIn: parent
            visible: detail.loading
        }

        Flickable {
            id: flick
            anchors.fill: parent
            visible: !detail.loading
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: body
                objectName: "sheetContent"
                width: flick.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: detail.loaded ? detail.content : sheet.preview
                font: Typography.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.alpha(Theme.primary, 0.4)
                selectedTextColor: Theme.onSurface
                onTextChanged: detail.setLineHeight(textDocument, 1.6)
                HoverHandler { cursorShape: Qt.IBeamCursor }
            }
        }
    }
}
