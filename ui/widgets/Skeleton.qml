pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// vt-skeleton: a loading placeholder block whose slightly darker band sweeps left to right
// (vt-shimmer, 1.4 s); still under reduced motion. One rounded shape carries the gradient, so the
// band never shows past the corners.
Shape {
    id: root

    property real radius: 10
    // The gradient's start: −3 × width → 0 while the band sweeps.
    property real offset: 0

    Accessible.role: Accessible.Animation
    Accessible.name: "Загрузка"

    ShapePath {
        strokeColor: "transparent"
        fillColor: Theme.color.bg
        fillGradient: Theme.reducedMotion ? null : sweep
        PathSvg { path: Theme.roundedRectPath(root.width, root.height, root.radius) }
    }
    LinearGradient {
        id: sweep

        x1: root.offset
        x2: root.offset + 4 * root.width
        GradientStop { position: 0.25; color: Theme.color.bg }
        GradientStop { position: 0.37; color: Theme.color.shimmer }
        GradientStop { position: 0.63; color: Theme.color.bg }
    }

    NumberAnimation {
        objectName: "shimmer"
        target: root
        property: "offset"
        from: -3 * root.width
        to: 0
        duration: 1400
        loops: Animation.Infinite
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.easeCurve
        running: !Theme.reducedMotion && root.visible
    }
}
