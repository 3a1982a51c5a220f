import QtQuick
import QtQuick.Layouts
import Quorval

// The status filter of the list ("Tous", then one chip per status; a tap
// on the chosen one shows all again) and, at the end of the line, the sort
// menu. Both only ask CrmProvider, which keeps them.
RowLayout {
    id: bar
    objectName: "filterBar"
    spacing: 4

    readonly property var current: CrmProvider.filterStatus

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        contentWidth: chips.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips
            spacing: 6
            CrmFilterChip {
                objectName: "filter_all"
                text: "Tous"
                tint: Theme.primary
                selected: !bar.current
                onTapped: CrmProvider.setStatusFilter(null)
            }
            Repeater {
                model: CrmLook.statusOptions
                CrmFilterChip {
                    required property var modelData
                    objectName: "filter_" + modelData.value
                    text: modelData.label
                    tint: modelData.color
                    selected: bar.current === modelData.value
                    onTapped: CrmProvider.setStatusFilter(selected ? null : modelData.value)
                }
            }
        }
    }

    IconButton {
        id: sortButton
        objectName: "sortButton"
        iconName: "sort"
        toolTip: "Trier"
        contentColor: CrmProvider.sortOrder !== "name" ? Theme.primary : Theme.onSurfaceVariant
        onClicked: sortMenu.popup(sortButton, sortButton.width - sortMenu.width, sortButton.height)
    }

    Menu {
        id: sortMenu
        objectName: "sortMenu"
        CrmSortItem { value: "name"; text: "Nom A→Z"; iconName: "sort_by_alpha" }
        CrmSortItem { value: "last_contact"; text: "Dernier contact"; iconName: "schedule" }
        CrmSortItem { value: "followup"; text: "Suivi urgent"; iconName: "event" }
    }
}
