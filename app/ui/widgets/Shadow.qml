import QtQuick
import Quorval

// A soft drop shadow for the kit's raised surfaces, drawn with a few
// translucent rounded rectangles (no shader effects, so it also draws in
// the software renderer).
Item {
    id: shadow
    // Its colours: Theme, or the fixed set of a screen with a look of its own.
    property ColorRoles scheme: Theme
    property real radius: 12
    // 1 to 3: how far the surface stands above its background.
    property int level: 1

    Repeater {
        model: 3
        Rectangle {
            required property int index
            x: -index * 0.5
            width: shadow.width + index
            y: shadow.level * (index + 1) * 0.5
            height: shadow.height + index
            radius: shadow.radius + index
            color: Theme.alpha(shadow.scheme.shadow, (shadow.scheme.dark ? 0.28 : 0.08) / (index + 1))
        }
    }
}
