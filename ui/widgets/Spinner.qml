pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// A 15 × 15 ring of white at 40 % whose top quarter is in the label colour, turning once every
// 0.7 s (vt-spin); still under reduced motion.
Item {
    id: root

    property color arcColor: Theme.color.white

    implicitWidth: 15
    implicitHeight: 15
    Accessible.role: Accessible.Animation
    Accessible.name: "Загрузка"

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.alpha(Theme.color.white, 0.4)
            strokeWidth: 2
            fillColor: "transparent"
            PathAngleArc { centerX: 7.5; centerY: 7.5; radiusX: 6.5; radiusY: 6.5; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: root.arcColor
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc { centerX: 7.5; centerY: 7.5; radiusX: 6.5; radiusY: 6.5; startAngle: -135; sweepAngle: 90 }
        }
    }

    NumberAnimation on rotation {
        from: 0
        to: 360
        duration: 700
        loops: Animation.Infinite
        running: root.visible && !Theme.reducedMotion
    }
}
