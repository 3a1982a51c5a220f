import QtQuick
import QtQuick.Layouts
import Quorval

// One entry of a settings card: icon, title, subtitle and a trailing
// chevron, a small progress ring while `busy`, or the item given in
// `trailing`.
ListTile {
    id: entry
    property color accent: Theme.onSurfaceVariant
    property bool showChevron: true
    property bool busy: false
    Layout.fillWidth: true
    leftPadding: 8
    rightPadding: 8
    trailing: entry.busy ? ring : entry.showChevron ? chevron : null

    Component {
        id: chevron
        Icon { name: "chevron_right"; size: 20; color: entry.accent }
    }
    Component {
        id: ring
        CircularProgress { width: 20; height: 20; strokeWidth: 2 }
    }
}
