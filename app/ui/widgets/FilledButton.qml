import QtQuick
import Quorval

// The high-emphasis action of a screen.
ButtonBase {
    containerColor: Theme.primary
    contentColor: Theme.onPrimary
}
