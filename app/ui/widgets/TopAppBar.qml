import QtQuick
import QtQuick.Layouts
import Quorval

// The small top app bar: 64 high on the surface, an optional back arrow
// (shown when `showBack` is set; emits back()), the title with an optional
// `titleAccessory` beside it (a chip), and actions put in `actions`.
Rectangle {
    id: bar
    property string title: ""
    property bool showBack: false
    property alias actions: actionRow.data
    property Component titleAccessory: null
    signal back()

    implicitHeight: 64
    implicitWidth: 400
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4
        IconButton {
            objectName: "backButton"
            visible: bar.showBack
            iconName: "arrow_back"
            text: "Retour"
            contentColor: Theme.onSurface
            onClicked: bar.back()
        }
        Text {
            objectName: "appBarTitle"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            Layout.leftMargin: bar.showBack ? 4 : 0
            text: bar.title
            font: Typography.titleLarge
            color: Theme.onSurface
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
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
