import QtQuick
import QtQuick.Layouts
import Quorval

// The creation or edit of a scheduled task (420 wide, its content
// scrolls): its name and instruction, then its schedule (every day, chosen
// days, or an interval). The confirm button follows the fields; saving
// keeps the dialog until the daemon answers: saved(message) then closes
// it, failed(message) leaves it open with what was typed.
Dialog {
    id: dialog
    property string taskId: ""
    property string initialName: ""
    property string initialPrompt: ""
    property string initialSchedule: ""
    readonly property bool editing: taskId !== ""
    signal saved(string message)
    signal failed(string message)

    objectName: "taskDialog"
    title: editing ? "Modifier l'automatisation" : "Nouvelle automatisation"
    width: parent ? Math.min(420, parent.width - 48) : 420

    TaskEditor {
        id: editor
        taskId: dialog.taskId
        onFinished: (saved, message) => {
            if (saved) {
                dialog.saved(message)
                dialog.close()
            } else {
                dialog.failed(message)
            }
        }
    }

    Component.onCompleted: {
        if (!editing)
            return
        editor.load(initialSchedule)
        nameField.text = initialName
        promptField.text = initialPrompt
    }

    Flickable {
        id: flick
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(column.implicitHeight,
                                         dialog.parent ? dialog.parent.height - 260 : column.implicitHeight)
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 12

            OutlinedTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                Layout.topMargin: 8
                label: "Nom"
                placeholderText: dialog.editing ? "" : "Résumé quotidien"
                labelBackground: Theme.surfaceContainerHigh
                onTextChanged: editor.name = text
                Component.onCompleted: forceActiveFocus()
            }

            OutlinedTextArea {
                id: promptField
                objectName: "promptField"
                Layout.fillWidth: true
                label: "Instruction"
                minimumLines: 3
                maximumLines: 4
                placeholderText: dialog.editing ? "" : "Liste mes rendez-vous du jour et envoie un résumé"
                labelBackground: Theme.surfaceContainerHigh
                onTextChanged: editor.prompt = text
            }

            Text {
                Layout.topMargin: 4
                text: "Planning"
                font: Typography.titleSmall
                color: Theme.onSurfaceVariant
            }

            SegmentedButton {
                objectName: "typeSelector"
                model: ["Quotidien", "Jours choisis", "Intervalle"]
                currentIndex: editor.type
                onActivated: index => editor.type = index
            }

            // _timePicker
            RowLayout {
                visible: editor.type !== 2
                spacing: 8
                Text { text: "Heure :"; font: Typography.bodyLarge; color: Theme.onSurface }
                Dropdown {
                    objectName: "hourPicker"
                    model: editor.hourLabels
                    currentIndex: editor.hour
                    onActivated: index => editor.hour = index
                }
                Dropdown {
                    objectName: "minutePicker"
                    implicitWidth: 120
                    model: editor.minuteLabels
                    currentIndex: editor.minuteIndex
                    onActivated: index => editor.minuteIndex = index
                }
            }

            // _dayPicker
            ColumnLayout {
                visible: editor.type === 1
                Layout.fillWidth: true
                spacing: 8
                Text { text: "Jours :"; font: Typography.bodyLarge; color: Theme.onSurface }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: editor.weekDays
                        Chip {
                            required property var modelData
                            objectName: "day_" + modelData.name
                            text: modelData.label
                            checkable: false
                            checked: editor.days.indexOf(modelData.name) >= 0
                            onClicked: editor.setDaySelected(modelData.name, !checked)
                        }
                    }
                }
                Text {
                    objectName: "noDayError"
                    visible: editor.noDaySelected
                    text: "Sélectionnez au moins un jour."
                    font: Typography.bodySmall
                    color: Theme.error
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Chip { objectName: "workingDaysChip"; text: "Jours ouvrés"; onClicked: editor.chooseWorkingDays() }
                    Chip { objectName: "weekendChip"; text: "Week-end"; onClicked: editor.chooseWeekend() }
                    Chip { objectName: "allDaysChip"; text: "Tous"; onClicked: editor.chooseAllDays() }
                }
            }

            // _intervalPicker
            RowLayout {
                visible: editor.type === 2
                spacing: 8
                Text { text: "Toutes les :"; font: Typography.bodyLarge; color: Theme.onSurface }
                Dropdown {
                    objectName: "intervalPicker"
                    implicitWidth: 160
                    model: editor.intervalLabels
                    currentIndex: editor.intervalIndex
                    onActivated: index => editor.intervalIndex = index
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "cancelButton"
            text: "Annuler"
            enabled: !editor.saving
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "confirmButton"
            enabled: editor.valid && !editor.saving
            busy: editor.saving
            iconName: dialog.editing ? "save" : "add"
            text: editor.saving ? (dialog.editing ? "Enregistrement…" : "Création…")
                                : (dialog.editing ? "Enregistrer" : "Créer")
            onClicked: editor.submit()
        }
    ]
}
