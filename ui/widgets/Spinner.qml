pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// A ring whose top quarter is drawn in another colour, turning once every 0.7 s (vt-spin); still
// under reduced motion. By default the button's: 15 across, white at 40 %, 2 px wide.
Item {
    id: root

    property real diameter: 15
    property real lineWidth: 2
    property color trackColor: Theme.alpha(Theme.color.white, 0.4)
    property color arcColor: Theme.color.white

    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.role: Accessible.Animation
    Accessible.name: "Загрузка"

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: (root.diameter - root.lineWidth) / 2; radiusY: (root.diameter - root.lineWidth) / 2
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.arcColor
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.diameter / 2; centerY: root.diameter / 2
                radiusX: (root.diameter - root.lineWidth) / 2; radiusY: (root.diameter - root.lineWidth) / 2
                startAngle: -135; sweepAngle: 90
            }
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
