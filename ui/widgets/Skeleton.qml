pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// vt-skeleton: a loading placeholder block whose slightly darker band sweeps left to right
// (vt-shimmer, 1.4 s); still under reduced motion.
Rectangle {
    id: root

    radius: 10
    color: Theme.color.bg
    clip: true
    Accessible.role: Accessible.Animation
    Accessible.name: "Загрузка"

    Rectangle {
        id: band

        width: root.width * 4
        height: root.height
        visible: !Theme.reducedMotion
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.25; color: Theme.color.bg }
            GradientStop { position: 0.37; color: Theme.color.shimmer }
            GradientStop { position: 0.63; color: Theme.color.bg }
        }

        NumberAnimation on x {
            objectName: "shimmer"
            from: -3 * root.width
            to: 0
            duration: 1400
            loops: Animation.Infinite
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeCurve
            running: !Theme.reducedMotion && root.visible
        }
    }
}
