pragma ComponentBehavior: Bound
import QtQuick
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

    SpinnerRing {
        id: ring

        anchors.fill: parent
        anchors.margins: -ring.rim
        trackColor: root.trackColor
        arcColor: root.arcColor
        lineWidth: root.lineWidth
    }

    NumberAnimation on rotation {
        from: 0
        to: 360
        duration: 700
        loops: Animation.Infinite
        running: root.visible && !Theme.reducedMotion
    }
}
