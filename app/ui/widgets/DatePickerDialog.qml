import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// The date picker: a month of days between `minimumDate` and
// `maximumDate`, opened on a day with openOn(unixSeconds[, first, last]); "OK" emits
// picked(local midnight of the chosen day, in Unix seconds), "Cancel" and
// any other way of closing it pick nothing. Its own labels follow the
// application's locale, like the rest of the toolkit's. A `helpText` names
// the date being picked above the month.
Dialog {
    id: picker
    property alias minimumDate: month.minimumDate
    property alias maximumDate: month.maximumDate
    property string helpText: ""
    signal picked(double unixSeconds)

    // Given `firstUnix` and `lastUnix`, the range is their local days; a
    // day outside the range opens at its nearest end.
    function openOn(unixSeconds, firstUnix, lastUnix) {
        if (firstUnix !== undefined && lastUnix !== undefined)
            month.setRangeUnix(firstUnix, lastUnix)
        month.openOn(unixSeconds)
        open()
    }

    title: month.selectedText
    width: 360
    padding: 16

    CalendarMonth { id: month }

    Text {
        objectName: "dateHelpText"
        Layout.fillWidth: true
        Layout.leftMargin: 8
        visible: picker.helpText !== ""
        text: picker.helpText
        textFormat: Text.PlainText
        font: Typography.labelMedium
        color: Theme.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "monthTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: month.title
            textFormat: Text.PlainText
            font: Typography.titleSmall
            color: Theme.onSurfaceVariant
        }
        IconButton {
            objectName: "previousMonth"
            iconName: "chevron_left"
            text: "Previous month"
            enabled: month.canGoBack
            onClicked: month.goBack()
        }
        IconButton {
            objectName: "nextMonth"
            iconName: "chevron_right"
            text: "Next month"
            enabled: month.canGoForward
            onClicked: month.goForward()
        }
    }

    GridLayout {
        Layout.alignment: Qt.AlignHCenter
        columns: 7
        rowSpacing: 0
        columnSpacing: 0
        Repeater {
            model: month.weekdayLabels
            Text {
                required property string modelData
                Layout.preferredWidth: 44
                Layout.preferredHeight: 32
                text: modelData
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Repeater {
            model: month.days
            T.AbstractButton {
                id: day
                required property var modelData
                objectName: modelData.inMonth ? "day" + modelData.day : ""
                Layout.preferredWidth: 44
                Layout.preferredHeight: 40
                enabled: modelData.enabled
                opacity: modelData.inMonth ? 1 : 0
                focusPolicy: modelData.inMonth ? Qt.StrongFocus : Qt.NoFocus
                hoverEnabled: true
                text: String(modelData.day)
                onClicked: month.select(modelData.unix)
                contentItem: Text {
                    text: day.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Typography.bodyMedium
                    color: !day.enabled ? Theme.alpha(Theme.onSurface, 0.38)
                         : day.modelData.selected ? Theme.onPrimary
                         : day.modelData.today ? Theme.primary : Theme.onSurface
                }
                background: Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: day.modelData.selected ? Theme.primary : "transparent"
                    border.width: day.modelData.today && !day.modelData.selected ? 1 : 0
                    border.color: Theme.primary
                    StateLayer { control: day; tint: Theme.onSurface }
                    FocusRing { control: day }
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "dateCancel"
            text: "Cancel"
            onClicked: picker.reject()
        },
        TextButton {
            objectName: "dateOk"
            text: "OK"
            onClicked: { picker.picked(month.selectedUnix); picker.accept() }
        }
    ]
}
