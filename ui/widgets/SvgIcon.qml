pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// A small line icon drawn in a 24-unit box: 2-unit round-capped, round-joined strokes
// (strokePath), filled shapes (fillPath) and white knobs outlined like the lines (knobPath).
Item {
    id: root

    property real size: 19
    property color color: Theme.color.black
    property string strokePath
    // In the box's units.
    property real strokeWidth: 2
    property string fillPath
    property string knobPath

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.strokePath }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: root.color
            PathSvg { path: root.fillPath }
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: 2
            fillColor: Theme.color.white
            PathSvg { path: root.knobPath }
        }
    }
}
