pragma Singleton
import QtQuick

// What the four-tab shell takes at the bottom of the window while one is
// shown: its navigation bar's height. Snack bars stand above it, so that they
// never hide the tabs' labels.
QtObject {
    // Shells shown now (a page over the shell hides it), and their bar's height.
    property int shownShells: 0
    property real barHeight: 0
    readonly property real bottom: shownShells > 0 ? barHeight : 0
}
