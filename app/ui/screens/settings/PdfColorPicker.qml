import QtQuick
import QtQuick.Layouts
import Quorval

// The accent colour of the PDFs' headers: the palette's chips, a free
// hexadecimal entry and a preview. It changes `form.accentHex` only; the
// colour is stored with the profile.
ColumnLayout {
    id: picker
    required property ProfileForm form
    readonly property string value: form.accentHex

    objectName: "colorPicker"
    spacing: 10

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: picker.form.palette
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool isDefault: modelData.hex === ""
                readonly property bool selected: picker.form.sameColour(modelData.hex, picker.value)
                readonly property color fill: isDefault ? Theme.surfaceContainerHighest : modelData.hex
                objectName: "colorChip_" + modelData.name
                width: chipRow.implicitWidth + 24
                height: 32
                radius: 16
                color: fill
                border.width: selected ? 2.5 : 1
                border.color: selected ? Theme.primary : Theme.outlineVariant
                Behavior on border.width { NumberAnimation { duration: Motion.scaled(150) } }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: height / 2
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.alpha(Theme.primary, 0.25)
                    visible: chip.selected
                }
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.selected
                        name: "check"
                        size: 14
                        color: label.color
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.name
                        textFormat: Text.PlainText
                        font.family: Typography.family
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: chip.isDefault ? Theme.onSurface
                             : picker.form._isLight(chip.fill) ? Qt.rgba(0, 0, 0, 0.87) : "white"
                    }
                }
                TapHandler {
                    onTapped: chip.choose()
                }
                function choose() {
                    picker.form.accentHex = chip.modelData.hex
                    if (!chip.isDefault)
                        hexField.text = ""
                }
            }
        }
    }

    RowLayout {
        spacing: 10
        Rectangle {
            objectName: "hexSwatch"
            visible: hexField.text !== ""
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 5
            color: picker.form._toColor(hexField.text)
            border.width: 1
            border.color: Theme.outlineVariant
        }
        OutlinedTextField {
            id: hexField
            objectName: "hexField"
            Layout.preferredWidth: 180
            label: "Hex personnalisé"
            placeholderText: "#1B3F72"
            labelBackground: Theme.surfaceContainerLow
            Component.onCompleted: {
                if (picker.value !== "" && !picker.form.inPalette(picker.value))
                    text = picker.value
            }
            onTextChanged: {
                const accepted = picker.form.acceptedHex(text)
                if (accepted !== "")
                    picker.form.accentHex = accepted
            }
        }
        Rectangle {
            objectName: "accentPreview"
            visible: picker.value !== ""
            Layout.preferredWidth: 56
            Layout.preferredHeight: 40
            radius: 8
            color: picker.form._toColor(picker.value)
            Text {
                anchors.centerIn: parent
                text: "Aa"
                font.family: Typography.family
                font.pixelSize: 16
                font.weight: Font.Bold
                color: picker.form._isLight(parent.color) ? Qt.rgba(0, 0, 0, 0.87) : "white"
            }
        }
    }
}
