import QtQuick
import Quorval

// A medium-emphasis action beside a filled one.
ButtonBase {
    contentColor: Theme.primary
    borderColor: Theme.outline
}
