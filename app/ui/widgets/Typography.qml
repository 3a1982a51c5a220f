pragma Singleton
import QtQuick
import Quorval

// The Material 3 type scale in Roboto. Text { font: Typography.bodyLarge }
QtObject {
    readonly property string family: Theme.fontFamily

    readonly property font displayLarge: Qt.font({ family: family, pixelSize: 57, weight: Font.Normal })
    readonly property font displayMedium: Qt.font({ family: family, pixelSize: 45, weight: Font.Normal })
    readonly property font displaySmall: Qt.font({ family: family, pixelSize: 36, weight: Font.Normal })
    readonly property font headlineLarge: Qt.font({ family: family, pixelSize: 32, weight: Font.Normal })
    readonly property font headlineMedium: Qt.font({ family: family, pixelSize: 28, weight: Font.Normal })
    readonly property font headlineSmall: Qt.font({ family: family, pixelSize: 24, weight: Font.Normal })
    readonly property font titleLarge: Qt.font({ family: family, pixelSize: 22, weight: Font.Normal })
    readonly property font titleMedium: Qt.font({ family: family, pixelSize: 16, weight: Font.Medium, letterSpacing: 0.15 })
    readonly property font titleSmall: Qt.font({ family: family, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1 })
    readonly property font bodyLarge: Qt.font({ family: family, pixelSize: 16, weight: Font.Normal, letterSpacing: 0.5 })
    readonly property font bodyMedium: Qt.font({ family: family, pixelSize: 14, weight: Font.Normal, letterSpacing: 0.25 })
    readonly property font bodySmall: Qt.font({ family: family, pixelSize: 12, weight: Font.Normal, letterSpacing: 0.4 })
    readonly property font labelLarge: Qt.font({ family: family, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1 })
    readonly property font labelMedium: Qt.font({ family: family, pixelSize: 12, weight: Font.Medium, letterSpacing: 0.5 })
    readonly property font labelSmall: Qt.font({ family: family, pixelSize: 11, weight: Font.Medium, letterSpacing: 0.5 })
}
