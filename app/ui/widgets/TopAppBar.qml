import QtQuick
import QtQuick.Layouts
import Quorval

// The small top app bar: 64 high on the surface, an optional back arrow
// (shown when `showBack` is set; emits back()) or items put in `leading`,
// the title with an optional `titleAccessory` beside it (a chip) and an
// optional smaller `subtitle` line under it, and actions put in `actions`.
Rectangle {
    id: bar
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property string title: ""
    property string subtitle: ""
    property bool showBack: false
    property alias leading: leadingRow.data
    property alias actions: actionRow.data
    property Component titleAccessory: null
    signal back()

    implicitHeight: 64
    implicitWidth: 400
    color: bar.scheme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack || leadingRow.visibleChildren.length > 0 ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4
        IconButton {
            objectName: "backButton"
            scheme: bar.scheme
            visible: bar.showBack
            iconName: "arrow_back"
            text: "Retour"
            contentColor: bar.scheme.onSurface
            onClicked: bar.back()
        }
        RowLayout {
            id: leadingRow
            spacing: 0
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: bar.showBack || leadingRow.visibleChildren.length > 0 ? 4 : 0
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    objectName: "appBarTitle"
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: 0
                    Layout.fillWidth: bar.titleAccessory === null
                    text: bar.title
                    textFormat: Text.PlainText
                    font: Typography.titleLarge
                    color: bar.scheme.onSurface
                    elide: Text.ElideRight
                }
                Loader {
                    Layout.leftMargin: 8
                    active: bar.titleAccessory !== null
                    visible: active
                    sourceComponent: bar.titleAccessory
                }
                Item {
                    Layout.fillWidth: true
                    visible: bar.titleAccessory !== null
                }
            }
            Text {
                objectName: "appBarSubtitle"
                Layout.fillWidth: true
                visible: bar.subtitle !== ""
                text: bar.subtitle
                textFormat: Text.PlainText
                font: Typography.bodySmall
                color: bar.scheme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
