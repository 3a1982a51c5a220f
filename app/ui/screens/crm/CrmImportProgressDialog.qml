import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorval

// Held up while the daemon imports a file: a spinner and "Import en
// cours…", closed by the screen only.
Dialog {
    objectName: "importProgressDialog"
    width: parent ? Math.min(320, parent.width - 24) : 320
    closePolicy: T.Popup.NoAutoClose

    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        CircularProgress { implicitWidth: 32; implicitHeight: 32 }
        Text {
            Layout.fillWidth: true
            text: "Import en cours…"
            font: Typography.bodyLarge
            color: Theme.onSurface
        }
    }
}
