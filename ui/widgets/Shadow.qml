pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Vitrella.Ui

// The drop-shadow layers of a shadow token under a rounded box of the same size as the parent.
Item {
    id: root

    property var layers: Theme.shadow.sm
    property real radius: 0

    anchors.fill: parent
    z: -1

    Repeater {
        model: root.layers

        GE.RectangularGlow {
            required property var modelData

            anchors.fill: parent
            anchors.topMargin: modelData.y
            anchors.bottomMargin: -modelData.y
            // A blur extent spreads the shadow about half as far on each side as it is wide.
            glowRadius: modelData.blur / 2
            spread: 0
            color: Theme.alpha(Theme.color.navy, modelData.opacity)
            cornerRadius: root.radius + glowRadius
        }
    }
}
