import QtQuick
import Quorval

// The high-emphasis action of a screen.
ButtonBase {
    containerColor: scheme.primary
    contentColor: scheme.onPrimary
}
