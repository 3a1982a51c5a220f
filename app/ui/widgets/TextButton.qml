import QtQuick
import Quorval

// A low-emphasis action (dialog buttons, "Passer").
ButtonBase {
    contentColor: scheme.primary
    leftPadding: 12
    rightPadding: iconName !== "" ? 16 : 12
}
