pragma ComponentBehavior: Bound
import QtQuick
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

        BoxShadow {
            required property var modelData

            anchors.fill: parent
            offsetY: modelData.y
            blur: modelData.blur
            radius: root.radius
            color: Theme.alpha(Theme.color.navy, modelData.opacity)
        }
    }
}
