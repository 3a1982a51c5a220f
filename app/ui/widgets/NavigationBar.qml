import QtQuick
import QtQuick.Layouts
import Quorval

// The bottom navigation bar: 80 pixels high on surfaceContainer, its items
// side by side. Put NavigationBarItems in it; `currentIndex` selects one
// and `activated(index)` reports a choice (also of the selected item).
Rectangle {
    id: bar
    property int currentIndex: 0
    default property alias items: row.data
    signal activated(int index)

    implicitHeight: 80
    implicitWidth: 400
    color: Theme.surfaceContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
    }
}
