import QtQuick
import Quorval

// One entry of the list's sort menu: the chosen order in the primary
// colour, semi-bold, with a check mark; choosing it asks CrmProvider.
MenuItem {
    id: entry
    property string value
    readonly property bool chosen: CrmProvider.sortOrder === value

    objectName: "sort_" + value
    tint: chosen ? Theme.primary : Theme.onSurface
    font.weight: chosen ? Font.DemiBold : Font.Normal
    trailingIconName: chosen ? "check" : ""
    onTriggered: CrmProvider.setSortOrder(value)
}
