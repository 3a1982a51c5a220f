import QtQuick
import QtQuick.Layouts
import Quorval

// The time picker: an hour (0–23) and a minute (0–59), opened at a time
// with openAt(hour, minute); "OK" emits picked(hour, minute), "Cancel" and
// any other way of closing it pick nothing. Its own labels follow the
// application's locale, like the rest of the toolkit's.
Dialog {
    id: picker
    property int hour: 8
    property int minute: 30
    signal picked(int hour, int minute)

    function openAt(h, m) {
        hour = Math.max(0, Math.min(23, h))
        minute = Math.max(0, Math.min(59, m))
        open()
    }

    readonly property var _hours: Array.from({ length: 24 }, (v, i) => (i < 10 ? "0" : "") + i)
    readonly property var _minutes: Array.from({ length: 60 }, (v, i) => (i < 10 ? "0" : "") + i)

    title: "Select time"
    width: 320

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        Dropdown {
            objectName: "timeHour"
            implicitWidth: 100
            label: "Hour"
            labelBackground: Theme.surfaceContainerHigh
            model: picker._hours
            currentIndex: picker.hour
            onActivated: index => picker.hour = index
        }
        Text {
            text: ":"
            font: Typography.headlineSmall
            color: Theme.onSurface
        }
        Dropdown {
            objectName: "timeMinute"
            implicitWidth: 100
            label: "Minute"
            labelBackground: Theme.surfaceContainerHigh
            model: picker._minutes
            currentIndex: picker.minute
            onActivated: index => picker.minute = index
        }
    }

    buttons: [
        TextButton {
            objectName: "timeCancel"
            text: "Cancel"
            onClicked: picker.reject()
        },
        TextButton {
            objectName: "timeOk"
            text: "OK"
            onClicked: { picker.picked(picker.hour, picker.minute); picker.accept() }
        }
    ]
}
