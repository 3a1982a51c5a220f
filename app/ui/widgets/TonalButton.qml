import QtQuick
import Quorval

// A secondary action that still needs weight.
ButtonBase {
    containerColor: Theme.secondaryContainer
    contentColor: Theme.onSecondaryContainer
}
